#include "grading/runner.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>

#include "machine/core/step_core.h"
#include "machine/core/threaded_core.h"

namespace orv::grading {
namespace {

// How a machine that stopped by itself stopped: the cores stop only on a halt or on a move off the
// tape, and leave pc on that instruction.
RunEnd StopOf(const ProgramTable& program, const MachineRun& s) {
  return program[s.pc].op == OpHalt ? RunEnd::kHalt : RunEnd::kOffTape;
}

RunEnd EndOf(CoreStop stop, const ProgramTable& program, const MachineRun& s) {
  switch (stop) {
    case CoreStop::kStopped: return StopOf(program, s);
    case CoreStop::kPastEnd: return RunEnd::kPastEnd;
    case CoreStop::kBudget: return RunEnd::kStepLimit;
    case CoreStop::kLoop: return RunEnd::kLoop;
  }
  return RunEnd::kPastEnd;
}

bool SameState(const MachineRun& a, const MachineRun& b) {
  return a.pc == b.pc && a.head == b.head && a.tape == b.tape;
}

int16_t FirstBadJump(const ProgramTable& program, int16_t count) {
  for (int16_t i = 1; i <= count; ++i) {
    if (JumpsOutside(program[i], count)) return i;
  }
  return 0;
}

// The registers of the threaded core for a run from `s`, and back.
CoreRun RegistersOf(const MachineRun& s) {
  CoreRun run;
  run.pc = s.pc;
  run.head = s.head;
  return run;
}
void TakeRegisters(MachineRun& s, const CoreRun& run) {
  s.pc = run.pc;
  s.head = run.head;
}

// `steps` steps on from `s`, which cannot stop on the way.
void Advance(ThreadedProgram& threaded, MachineRun& s, uint64_t steps) {
  CoreRun run = RegistersOf(s);
  run.budget = steps;
  [[maybe_unused]] const CoreStop stop =
      RunThreaded<CoreMode{.budget = true}>(threaded, s.tape, run);
  assert(stop == CoreStop::kBudget);
  TakeRegisters(s, run);
}

// The two walkers of the search for the cycle's first state go this many steps at a time.
constexpr uint64_t kWalkChunk = 4096;

// The first state of the cycle: a second walker starts `period` steps ahead of the first, and
// they meet where the cycle begins. Once they meet they stay together, so they can go a chunk at a
// time and be compared between chunks; the chunk in which they meet is then walked again one step
// at a time. Neither can stop: up to the cycle, the first pass went through all of these states,
// and from there on the machine goes round the cycle.
void FindCycleStart(ThreadedProgram& threaded, const ProgramTable& program, const MachineRun& start,
                    uint64_t period, RunResult& r, MachineRun& state) {
  auto first = std::make_unique<MachineRun>(start);
  auto ahead = std::make_unique<MachineRun>(start);
  auto firstMark = std::make_unique<MachineRun>();
  auto aheadMark = std::make_unique<MachineRun>();
  Advance(threaded, *ahead, period);
  uint64_t at = 0;
  while (!SameState(*first, *ahead)) {
    *firstMark = *first;
    *aheadMark = *ahead;
    Advance(threaded, *first, kWalkChunk);
    Advance(threaded, *ahead, kWalkChunk);
    if (!SameState(*first, *ahead)) {
      at += kWalkChunk;
      continue;
    }
    *first = *firstMark;
    *ahead = *aheadMark;
    while (!SameState(*first, *ahead)) {
      StepCore(program, first->tape, first->head, first->pc);
      StepCore(program, ahead->tape, ahead->head, ahead->pc);
      ++at;
    }
  }
  r.loopStart = at;
  r.loopPeriod = period;
  state = *first;
}

// A traced run: StepCore one step at a time, the trace before each step, and the step limit and
// the loop watch (when there is one) after it.
RunResult RunTraced(const ProgramTable& program, int16_t count, MachineRun& state,
                    const RunOptions& options, LoopWatch* watch) {
  RunResult r;
  const uint64_t limit = options.maxSteps.value_or(UINT64_MAX);
  uint64_t lookAt = 0;  // the steps at which the look comes next
  for (;;) {
    if (options.look && r.steps == lookAt) {
      const uint64_t more = options.look(r.steps, state);
      lookAt = more == 0 ? r.steps : r.steps + more;
      if (more == 0) {
        r.end = RunEnd::kStepLimit;
        break;
      }
    }
    if (r.steps >= limit) {
      r.end = RunEnd::kStepLimit;
      break;
    }
    if (state.pc > count) {
      r.end = RunEnd::kPastEnd;
      break;
    }
    options.trace(r.steps + 1, state);
    ++r.steps;
    const int16_t cell = state.head;
    const uint8_t before = state.tape[cell];
    if (StepCore(program, state.tape, state.head, state.pc)) {
      r.end = StopOf(program, state);
      break;
    }
    if (watch && watch->Saw(state.pc, state.head, state.tape, cell, before)) {
      r.end = RunEnd::kLoop;
      break;
    }
  }
  return r;
}

// A run on the threaded core in stretches: up to the step limit, and between two looks when
// there is a look. `go(budget)` runs at most `budget` steps (no budget: as many as the run takes)
// from `state` and says how it stopped.
template <typename Go>
RunResult InStretches(const ProgramTable& program, int16_t count, MachineRun& state,
                      const RunOptions& options, Go go) {
  RunResult r;
  const uint64_t limit = options.maxSteps.value_or(UINT64_MAX);
  const bool bounded = options.maxSteps || options.look;
  uint64_t more = options.look ? options.look(0, state) : UINT64_MAX;  // steps to the next look
  for (;;) {
    if (more == 0 || r.steps >= limit) {
      r.end = RunEnd::kStepLimit;
      return r;
    }
    if (state.pc > count) {
      r.end = RunEnd::kPastEnd;
      return r;
    }
    const uint64_t stretch = std::min(more, limit - r.steps);
    uint64_t steps = 0;
    const CoreStop stop = go(bounded ? std::optional(stretch) : std::nullopt, steps);
    r.steps += steps;
    if (stop != CoreStop::kBudget) {
      r.end = EndOf(stop, program, state);
      return r;
    }
    if (r.steps < limit && options.look) more = options.look(r.steps, state);
  }
}

}  // namespace

struct MachineRunner::Impl {
  // Runs `table` where it stands, which must outlive the runs.
  Impl(const ProgramTable& table, int16_t n)
      : program(&table), count(n), faulty(FirstBadJump(table, n)) {
    if (count > 0 && faulty == 0) threaded.emplace(*program, count);
  }
  // Runs a copy of `table` of its own.
  Impl(std::unique_ptr<ProgramTable> table, int16_t n) : Impl(*table, n) {
    owned = std::move(table);
  }

  RunResult Run(MachineRun& state, const RunOptions& options);
  RunResult Watched(MachineRun& state, const RunOptions& options);

  const ProgramTable* program;
  std::unique_ptr<ProgramTable> owned;  // what `program` points at, when the runner keeps a copy
  int16_t count;
  int16_t faulty;
  std::optional<ThreadedProgram> threaded;  // once the program has passed the check
};

RunResult MachineRunner::Impl::Run(MachineRun& state, const RunOptions& options) {
  RunResult r;
  if (count == 0) return r;
  if (faulty != 0) {
    r.faulty = faulty;
    r.end = RunEnd::kJumpError;
    return r;
  }
  assert(state.pc >= 1 && state.head >= 1 && state.head <= TapeCapacity);
  if (options.trace || options.detectLoops) return Watched(state, options);
  return InStretches(*program, count, state, options,
                     [&](std::optional<uint64_t> budget, uint64_t& steps) {
                       CoreRun run = RegistersOf(state);
                       CoreStop stop;
                       if (budget) {
                         run.budget = *budget;
                         stop = RunThreaded<CoreMode{.budget = true}>(*threaded, state.tape, run);
                       } else {
                         stop = RunThreaded<CoreMode{}>(*threaded, state.tape, run);
                       }
                       TakeRegisters(state, run);
                       steps = run.steps;
                       return stop;
                     });
}

// A traced run, or one that detects loops (or both). The watch goes on from one stretch to the
// next, so that a loop is found wherever the looks cut the run.
RunResult MachineRunner::Impl::Watched(MachineRun& state, const RunOptions& options) {
  if (!options.detectLoops) return RunTraced(*program, count, state, options, nullptr);
  const auto start = std::make_unique<MachineRun>(state);
  const auto watch = std::make_unique<LoopWatch>();
  watch->Start(state.pc, state.head, state.tape);
  RunResult r;
  if (options.trace) {
    r = RunTraced(*program, count, state, options, watch.get());
  } else {
    r = InStretches(
        *program, count, state, options, [&](std::optional<uint64_t> budget, uint64_t& steps) {
          CoreRun run = RegistersOf(state);
          run.watch = watch.get();
          CoreStop stop;
          if (budget) {
            run.budget = *budget;
            stop = RunThreaded<CoreMode{.budget = true, .watch = true}>(*threaded, state.tape, run);
          } else {
            stop = RunThreaded<CoreMode{.watch = true}>(*threaded, state.tape, run);
          }
          TakeRegisters(state, run);
          steps = run.steps;
          return stop;
        });
  }
  if (r.end == RunEnd::kLoop) FindCycleStart(*threaded, *program, *start, watch->period, r, state);
  return r;
}

MachineRunner::MachineRunner(const ProgramTable& program, int16_t count)
    : impl_(std::make_unique<Impl>(std::make_unique<ProgramTable>(program), count)) {}

MachineRunner::~MachineRunner() = default;

RunResult MachineRunner::Run(MachineRun& state, const RunOptions& options) {
  return impl_->Run(state, options);
}

RunResult RunMachine(const ProgramTable& program, int16_t count, MachineRun& state,
                     const RunOptions& options) {
  // One run: the caller's table lives as long as the run does.
  MachineRunner::Impl runner(program, count);
  return runner.Run(state, options);
}

}  // namespace orv::grading
