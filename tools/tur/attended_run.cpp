#include "tools/tur/attended_run.h"

#include <algorithm>

#include "tools/tur/progress.h"

namespace orv::tur {
namespace {

// Steps between two looks in a plain run: a few milliseconds of work.
constexpr uint64_t kBatchSteps = uint64_t{1} << 22;
// The same in a run that detects loops.
constexpr uint64_t kLookEvery = uint64_t{1} << 16;

uint64_t SaturatedSum(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// The plain run in stretches, each one a run with a step limit that continues where the one
// before it stopped: up to the picture's next row, the next look or the run's own limit, whichever
// comes first. One runner translates the program once for all of them.
AttendedRun RunInStretches(const ProgramTable& program, int16_t count, MachineRun& state,
                           const RunOptions& options, SpaceTime* picture, RunLook* look) {
  MachineRunner runner(program, count);
  const uint64_t limit = options.maxSteps.value_or(UINT64_MAX);
  const bool limited = options.maxSteps || picture || look;
  RunOptions stretch = options;
  uint64_t nextLook = look ? kBatchSteps : UINT64_MAX;
  uint64_t done = 0;
  AttendedRun run;
  for (;;) {
    uint64_t stop = std::min(limit, nextLook);
    if (picture) stop = std::min(stop, picture->NextRowStep());
    stretch.maxSteps = limited ? std::optional(stop - done) : std::nullopt;
    run.result = runner.Run(state, stretch);
    done += run.result.steps;
    run.result.steps = done;
    // The break's count goes on from one stretch to the next.
    if (stretch.breakAt) stretch.breakAt->times -= run.result.breakHits;
    if (run.result.end != RunEnd::kStepLimit || done >= limit) break;
    if (picture && done == picture->NextRowStep()) picture->AddRow(state);
    if (look && done >= nextLook) {
      if (look->StopAt(done)) {
        run.interrupted = true;
        break;
      }
      nextLook = SaturatedSum(done, kBatchSteps);
    }
  }
  if (picture) picture->AddLastRow(done, state);
  return run;
}

// Where a look stopped a traced run.
struct Stopped {
  uint64_t steps;
  MachineRun state;
};

// A run that detects loops, or a traced one. Loop detection cannot be cut into stretches of
// RunMachine as the plain run is, since a cycle is found only within one call of RunMachine,
// however long it is: the picture's rows are taken and the look is asked from the runner's own
// look, which cuts the run without changing it. A trace is called before every step anyway, and
// that is where they are taken then; a look that stops a traced run leaves it from there by an
// exception.
AttendedRun RunStepByStep(const ProgramTable& program, int16_t count, MachineRun& state,
                          const RunOptions& options, SpaceTime* picture, RunLook* look) {
  RunOptions watched = options;
  bool stoppedByLook = false;
  uint64_t nextLook = look ? kLookEvery : UINT64_MAX;
  if (options.trace) {
    watched.trace = [&](uint64_t step, const MachineRun& at) {
      if (picture && step - 1 == picture->NextRowStep()) picture->AddRow(at);
      options.trace(step, at);
      // A trace is slow anyway, and Ctrl-C should not wait for the next thousand lines.
      if (look && look->StopAt(step - 1)) throw Stopped{step - 1, at};
    };
  } else {
    watched.look = [&](uint64_t steps, const MachineRun& at) -> uint64_t {
      if (picture && steps == picture->NextRowStep()) picture->AddRow(at);
      if (look && steps >= nextLook) {
        if (look->StopAt(steps)) {
          stoppedByLook = true;
          return 0;
        }
        nextLook = SaturatedSum(steps, kLookEvery);
      }
      uint64_t next = nextLook;
      if (picture) next = std::min(next, picture->NextRowStep());
      return next - steps;
    };
  }
  AttendedRun run;
  try {
    run.result = RunMachine(program, count, state, watched);
    run.interrupted = stoppedByLook;
  } catch (const Stopped& stopped) {
    state = stopped.state;
    run.result.end = RunEnd::kStepLimit;
    run.result.steps = stopped.steps;
    run.interrupted = true;
  }
  if (!picture) return run;
  uint64_t last = run.result.steps;
  if (run.result.end == RunEnd::kLoop) {
    // The run went on past the end of the first cycle before it saw the cycle, and reports the
    // cycle's first state, which the end of the first cycle is again.
    last = run.result.loopStart + run.result.loopPeriod;
    picture->DropRowsAfter(last);
  }
  picture->AddLastRow(last, state);
  return run;
}

// Draws "N steps, R steps/s" when the line is due.
class StepProgress {
 public:
  explicit StepProgress(Context& context) : line_(context) {}
  void At(uint64_t steps) {
    if (!line_.Due()) return;
    const double seconds = line_.SecondsSinceDrawn();
    const double rate = seconds > 0 ? static_cast<double>(steps - drawnSteps_) / seconds : 0;
    line_.Draw(Grouped(steps) + " steps, " + Grouped(static_cast<uint64_t>(rate)) +
               " steps/s (Ctrl-C stops)");
    drawnSteps_ = steps;
  }

 private:
  ProgressLine line_;
  uint64_t drawnSteps_ = 0;
};

// Someone at a terminal: Ctrl-C stops the run for as long as this lives, and the progress shows
// on standard error, except beside a trace, which shows how far the run is by itself.
class TerminalLook final : public RunLook {
 public:
  TerminalLook(Context& context, bool showProgress)
      : interrupt_(context.interrupt), progress_(context), showProgress_(showProgress) {}
  bool StopAt(uint64_t steps) override {
    if (interrupt_.Requested()) return true;
    if (showProgress_) progress_.At(steps);
    return false;
  }

 private:
  ArmedInterrupt interrupt_;
  StepProgress progress_;
  bool showProgress_;
};

}  // namespace

AttendedRun RunLooked(const ProgramTable& program, int16_t count, MachineRun& state,
                      const RunOptions& options, SpaceTime* picture, RunLook* look) {
  // Nothing to look at the run or to draw it: the run at its full speed.
  if (!picture && !look) return {RunMachine(program, count, state, options), false};
  if (picture) picture->AddRow(state);
  if (options.detectLoops || options.trace) {
    return RunStepByStep(program, count, state, options, picture, look);
  }
  return RunInStretches(program, count, state, options, picture, look);
}

AttendedRun RunAttended(const ProgramTable& program, int16_t count, MachineRun& state,
                        const RunOptions& options, Context& context, SpaceTime* picture) {
  if (!context.Attended()) return RunLooked(program, count, state, options, picture, nullptr);
  TerminalLook look(context, !options.trace);
  return RunLooked(program, count, state, options, picture, &look);
}

}  // namespace orv::tur
