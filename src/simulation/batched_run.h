// The run at the top speed on a device that shows the screen only every so often: the machine
// takes many steps on the threaded core between two key polls, and before each poll the screen is
// drawn from the machine's state exactly as the steps one at a time would have left it.
#pragma once

#include <optional>

#include "machine/core/threaded_core.h"
#include "machine/machine_state.h"

namespace orv {

class BatchedRun {
 public:
  // Decides once for the whole run: at the top speed without trace mode, on a device that polls
  // less often than every step, with a program whose listing reads the same whatever the screen
  // showed before.
  explicit BatchedRun(MachineState& m);

  // The turn's work in place of its one step: a batch of steps, drawn. False when this turn must
  // take its one step as at the other speeds: the screen then cannot be drawn from the state
  // alone (a cell holds a byte that the write rules do not draw, or the screen shows something
  // the steps would not have left there).
  bool Turn(MachineState& m);
  // The steps the last batch took (a stop counts as one).
  uint64_t batchSteps() const { return batchSteps_; }

 private:
  bool ScreenShowsState(MachineState& m);
  void RunBatch(MachineState& m);

  long steps_ = 1;  // per batch
  std::optional<ThreadedProgram> program_;
  bool onePage_ = false;  // the whole program is on the listing's first page
  bool inStep_ = false;   // the screen is known to show the state
  long stepwise_ = 0;     // turns to take one step at a time before looking again
  uint64_t batchSteps_ = 0;
};

}  // namespace orv
