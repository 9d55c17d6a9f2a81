#include "tools/tur/runner.h"

#include "machine/step_core.h"

namespace orv::tur {
namespace {

// How a machine that stopped by itself stopped: StepCore stops only on a halt or on a move off the
// tape, and leaves pc on that instruction.
RunEnd StopOf(const ProgramTable& program, int16_t count, const MachineRun& s) {
  if (s.pc > count) return RunEnd::PastEnd;
  return program[s.pc].op == OpHalt ? RunEnd::Halt : RunEnd::OffTape;
}

// The whole run with nothing to watch: the stepping core and the one test the run loop makes
// before each turn. The counters live in locals so that they stay in registers.
uint64_t RunFree(const ProgramTable& program, int16_t count, MachineRun& s) {
  int16_t pc = s.pc;
  int16_t head = s.head;
  uint64_t steps = 0;
  while (pc <= count) {
    ++steps;
    if (StepCore(program, s.tape, head, pc)) break;
  }
  s.pc = pc;
  s.head = head;
  return steps;
}

// --- Loop detection ---

// One tape cell holding one symbol, as 64 well-mixed bits (the finaliser of SplitMix64). The tape's
// hash is the exclusive or of its cells, so a write changes it in constant time.
constexpr uint64_t CellKey(int cell, uint8_t symbol) {
  uint64_t z = (static_cast<uint64_t>(cell) << 8 | symbol) + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

struct Tracked {
  explicit Tracked(const MachineRun& s) : state(s) {
    for (int i = 1; i <= TapeCapacity; ++i) tapeHash ^= CellKey(i, state.tape[i]);
  }
  MachineRun state;
  uint64_t tapeHash = 0;
};

// A step can change only the cell under the head as it was before the step.
bool TrackedStep(const ProgramTable& program, Tracked& t) {
  MachineRun& s = t.state;
  const int16_t cell = s.head;
  const uint8_t before = s.tape[cell];
  const bool stopped = StepCore(program, s.tape, s.head, s.pc);
  const uint8_t after = s.tape[cell];
  if (after != before) t.tapeHash ^= CellKey(cell, before) ^ CellKey(cell, after);
  return stopped;
}

// Equal hashes only say that the states are probably equal; the tapes themselves decide.
bool SameState(const Tracked& a, const Tracked& b) {
  return a.state.pc == b.state.pc && a.state.head == b.state.head && a.tapeHash == b.tapeHash &&
         a.state.tape == b.state.tape;
}

// A run that may stop at a limit and is watched step by step; with `detect`, Brent's algorithm
// keeps a saved state (the tortoise) that jumps to the running one (the hare) whenever the steps
// since the last jump reach a power of two, and the first time the hare meets it again, the steps
// since that jump are the period.
RunResult RunWatched(const ProgramTable& program, int16_t count, MachineRun& state,
                     const RunOptions& options) {
  RunResult r;
  Tracked hare(state);
  const bool detect = options.detectLoops;
  Tracked tortoise = hare;
  uint64_t power = 1;
  uint64_t period = 0;
  for (;;) {
    if (options.maxSteps && r.steps >= *options.maxSteps) {
      r.end = RunEnd::StepLimit;
      break;
    }
    if (hare.state.pc > count) {
      r.end = RunEnd::PastEnd;
      break;
    }
    if (options.trace) options.trace(r.steps + 1, hare.state);
    ++r.steps;
    if (detect ? TrackedStep(program, hare)
               : StepCore(program, hare.state.tape, hare.state.head, hare.state.pc)) {
      r.end = StopOf(program, count, hare.state);
      break;
    }
    if (!detect) continue;
    ++period;
    if (SameState(tortoise, hare)) {
      r.end = RunEnd::Loop;
      break;
    }
    if (period == power) {
      tortoise = hare;
      power *= 2;
      period = 0;
    }
  }
  if (r.end != RunEnd::Loop) {
    state = hare.state;
    return r;
  }

  // The first state of the cycle: a second walker starts `period` steps ahead of the first, and
  // they meet where the cycle begins. Neither can stop, since the first pass went through all of
  // these states.
  Tracked first(state);
  Tracked ahead = first;
  for (uint64_t i = 0; i < period; ++i) TrackedStep(program, ahead);
  uint64_t start = 0;
  while (!SameState(first, ahead)) {
    TrackedStep(program, first);
    TrackedStep(program, ahead);
    ++start;
  }
  r.loopStart = start;
  r.loopPeriod = period;
  state = first.state;
  return r;
}

int16_t FirstBadJump(const ProgramTable& program, int16_t count) {
  for (int16_t i = 1; i <= count; ++i) {
    if (JumpsOutside(program[i], count)) return i;
  }
  return 0;
}

}  // namespace

RunResult RunMachine(const ProgramTable& program, int16_t count, MachineRun& state,
                     const RunOptions& options) {
  RunResult r;
  if (count == 0) return r;
  r.faulty = FirstBadJump(program, count);
  if (r.faulty != 0) {
    r.end = RunEnd::JumpError;
    return r;
  }
  if (options.maxSteps || options.trace || options.detectLoops) {
    return RunWatched(program, count, state, options);
  }
  r.steps = RunFree(program, count, state);
  r.end = StopOf(program, count, state);
  return r;
}

}  // namespace orv::tur
