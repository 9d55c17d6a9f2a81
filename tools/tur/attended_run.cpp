#include "tools/tur/attended_run.h"

#include <algorithm>

#include "tools/tur/progress.h"

namespace orv::tur {
namespace {

// Steps between two looks at Ctrl-C and the clock in a plain run: a few milliseconds of work.
constexpr uint64_t kBatchSteps = uint64_t{1} << 22;
// The same in a run that is watched step by step anyway (loop detection).
constexpr uint64_t kLookEvery = uint64_t{1} << 16;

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

// The plain run in bounded pieces, each one a run of RunMachine with a step limit that continues
// where the one before it stopped, with a look at Ctrl-C and the clock in between. A run with a
// step limit takes the runner's watched loop, which is slower per step than its free one; a run
// that nobody watches does not pay for that.
AttendedRun RunInBatches(const ProgramTable& program, int16_t count, MachineRun& state,
                         const RunOptions& options, Context& context, ArmedInterrupt& interrupt) {
  StepProgress progress(context);
  const uint64_t limit = options.maxSteps.value_or(UINT64_MAX);
  RunOptions batch = options;
  uint64_t done = 0;
  for (;;) {
    batch.maxSteps = std::min(kBatchSteps, limit - done);
    RunResult r = RunMachine(program, count, state, batch);
    done += r.steps;
    r.steps = done;
    if (r.end != RunEnd::kStepLimit || done >= limit) return {r, false};
    if (interrupt.Requested()) return {r, true};
    progress.At(done);
  }
}

// Where Ctrl-C found a run that is watched step by step.
struct Stopped {
  uint64_t steps;
  MachineRun state;
};

// A run that RunMachine watches step by step (loop detection, a trace): it calls the trace before
// every step, which is where Ctrl-C and the clock are looked at; Ctrl-C leaves the run from there
// by an exception. Loop detection cannot be cut into pieces as the plain run is, since a cycle is
// found only within one call of RunMachine, however long it is.
AttendedRun RunStepByStep(const ProgramTable& program, int16_t count, MachineRun& state,
                          const RunOptions& options, Context& context, ArmedInterrupt& interrupt) {
  StepProgress progress(context);
  RunOptions watched = options;
  const bool traced = static_cast<bool>(options.trace);
  watched.trace = [&](uint64_t step, const MachineRun& at) {
    if (traced) options.trace(step, at);
    if (!traced && step % kLookEvery != 0) return;
    if (interrupt.Requested()) throw Stopped{step - 1, at};
    // A trace shows how far the run is by itself.
    if (!traced) progress.At(step - 1);
  };
  try {
    return {RunMachine(program, count, state, watched), false};
  } catch (const Stopped& stopped) {
    state = stopped.state;
    RunResult r;
    r.end = RunEnd::kStepLimit;
    r.steps = stopped.steps;
    return {r, true};
  }
}

}  // namespace

AttendedRun RunAttended(const ProgramTable& program, int16_t count, MachineRun& state,
                        const RunOptions& options, Context& context) {
  // Nobody to watch: the run at its full speed, with nothing looked at in between.
  if (!context.Attended()) return {RunMachine(program, count, state, options), false};
  ArmedInterrupt interrupt(context.interrupt);
  if (options.detectLoops || options.trace) {
    return RunStepByStep(program, count, state, options, context, interrupt);
  }
  return RunInBatches(program, count, state, options, context, interrupt);
}

}  // namespace orv::tur
