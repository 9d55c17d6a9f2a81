#include "tools/tur/runner.h"

#include <cstdint>

#include "machine/core/step_core.h"

namespace orv::tur {
namespace {

// How a machine that stopped by itself stopped: StepCore stops only on a halt or on a move off the
// tape, and leaves pc on that instruction.
RunEnd StopOf(const ProgramTable& program, int16_t count, const MachineRun& s) {
  if (s.pc > count) return RunEnd::kPastEnd;
  return program[s.pc].op == OpHalt ? RunEnd::kHalt : RunEnd::kOffTape;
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

// The run loop that the step limit, the trace and loop detection watch: before each step it tests
// the limit and the end of the program and traces, then `step` executes the instruction and
// `repeats` says whether the machine came back to a state it had been in. The counters live in
// locals so that they stay in registers.
template <typename StepFn, typename RepeatsFn>
RunResult RunWatched(const ProgramTable& program, int16_t count, MachineRun& state,
                     const RunOptions& options, StepFn step, RepeatsFn repeats) {
  RunResult r;
  const uint64_t limit = options.maxSteps.value_or(UINT64_MAX);
  int16_t pc = state.pc;
  int16_t head = state.head;
  for (;;) {
    if (r.steps >= limit) {
      r.end = RunEnd::kStepLimit;
      break;
    }
    if (pc > count) {
      r.end = RunEnd::kPastEnd;
      break;
    }
    if (options.trace) {
      state.pc = pc;
      state.head = head;
      options.trace(r.steps + 1, state);
    }
    ++r.steps;
    if (step(head, pc)) {
      state.pc = pc;
      r.end = StopOf(program, count, state);
      break;
    }
    if (repeats(head, pc)) {
      r.end = RunEnd::kLoop;
      break;
    }
  }
  state.pc = pc;
  state.head = head;
  return r;
}

// A run with a step limit or a trace, or both.
RunResult RunLimited(const ProgramTable& program, int16_t count, MachineRun& state,
                     const RunOptions& options) {
  return RunWatched(
      program, count, state, options,
      [&](int16_t& head, int16_t& pc) { return StepCore(program, state.tape, head, pc); },
      [](int16_t, int16_t) { return false; });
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

uint64_t TapeHash(const Tape& tape) {
  uint64_t hash = 0;
  for (int i = 1; i <= TapeCapacity; ++i) hash ^= CellKey(i, tape[i]);
  return hash;
}

// One step that keeps the tape's hash up to date. A step can change only the cell that was under
// the head before it. The counters are the caller's locals, so that they stay in registers.
[[gnu::always_inline]] inline bool HashedStep(const ProgramTable& program, Tape& tape,
                                              int16_t& head, int16_t& pc, uint64_t& hash) {
  const int16_t cell = head;
  const uint8_t before = tape[cell];
  const bool stopped = StepCore(program, tape, head, pc);
  const uint8_t after = tape[cell];
  if (after != before) hash ^= CellKey(cell, before) ^ CellKey(cell, after);
  return stopped;
}

// A machine state with its tape's hash. Equal hashes only say that two states are probably
// equal; the tapes themselves decide.
struct Hashed {
  MachineRun state;
  uint64_t hash = 0;
  bool Is(int16_t pc, int16_t head, uint64_t tapeHash, const Tape& tape) const {
    return state.pc == pc && state.head == head && hash == tapeHash && state.tape == tape;
  }
};

// Brent's algorithm: a saved state (the tortoise) jumps to the running one (the hare) whenever the
// steps since its last jump reach a power of two, and the first time the hare meets it again, the
// steps since that jump are the period.
RunResult RunDetecting(const ProgramTable& program, int16_t count, MachineRun& state,
                       const RunOptions& options) {
  Hashed start{state, TapeHash(state.tape)};
  Hashed tortoise = start;
  uint64_t hash = start.hash;
  uint64_t power = 1;
  uint64_t period = 0;
  RunResult r = RunWatched(
      program, count, state, options,
      [&](int16_t& head, int16_t& pc) { return HashedStep(program, state.tape, head, pc, hash); },
      [&](int16_t head, int16_t pc) {
        ++period;
        if (tortoise.Is(pc, head, hash, state.tape)) return true;
        if (period == power) {
          tortoise.state.tape = state.tape;
          tortoise.state.pc = pc;
          tortoise.state.head = head;
          tortoise.hash = hash;
          power *= 2;
          period = 0;
        }
        return false;
      });
  if (r.end != RunEnd::kLoop) return r;

  // The first state of the cycle: a second walker starts `period` steps ahead of the first, and
  // they meet where the cycle begins. Neither can stop, since the first pass went through all of
  // these states.
  Hashed ahead = start;
  for (uint64_t i = 0; i < period; ++i) {
    HashedStep(program, ahead.state.tape, ahead.state.head, ahead.state.pc, ahead.hash);
  }
  Hashed& first = start;
  while (!first.Is(ahead.state.pc, ahead.state.head, ahead.hash, ahead.state.tape)) {
    HashedStep(program, first.state.tape, first.state.head, first.state.pc, first.hash);
    HashedStep(program, ahead.state.tape, ahead.state.head, ahead.state.pc, ahead.hash);
    ++r.loopStart;
  }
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
    r.end = RunEnd::kJumpError;
    return r;
  }
  if (options.detectLoops) return RunDetecting(program, count, state, options);
  if (options.maxSteps || options.trace) return RunLimited(program, count, state, options);
  r.steps = RunFree(program, count, state);
  r.end = StopOf(program, count, state);
  return r;
}

}  // namespace orv::tur
