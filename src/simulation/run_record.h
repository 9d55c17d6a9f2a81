// The last run kept so that the user can go back over it (the web page's step back and forward):
// the run loop reports its steps here, and once the run has ended, GoTo puts the machine at any
// step of it and draws it as a stopped run is drawn. The next run goes on from there, and the
// steps after that one are forgotten; a run from anywhere else starts the record afresh.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/core/run_history.h"
#include "machine/machine_state.h"

namespace orv {

class RunRecord {
 public:
  // The page's memory is one fixed block: a quarter of the history's usual room still reaches any
  // step of a long run by a replay of a few milliseconds.
  static constexpr std::size_t kCheckpoints = RunHistory::kDefaultCheckpoints / 4;
  explicit RunRecord(std::size_t checkpoints = kCheckpoints) : history_(checkpoints) {}

  // From the run loop: a run begins (after the check) from the machine as it stands.
  void Begin(const MachineState& m);
  // The run took `steps` more steps (a stop counts as one, as on the core), and the machine is in
  // the state after them. Cheap: the state is copied only every so many steps, and at the end.
  void Stepped(const MachineState& m, uint64_t steps) {
    pending_ += steps;
    if (pending_ >= history_.spacing() || m.stopRun) Flush(m);
  }
  // The loop is about to leave: the machine as the last step left it, before the run's end puts
  // the program counter back to the top.
  void Flush(const MachineState& m);
  // The run has ended and m is what the next run starts from.
  void End(const MachineState& m);

  // Whether the page may move over the record now: the program waits in the bar (no command is
  // running) and nothing has changed the machine since the record left it.
  bool Usable(const MachineState& m) const;
  // The last step of the run, and the step the machine is at.
  uint64_t last() const { return history_.last(); }
  uint64_t position() const { return position_; }
  // Puts the machine at `step` (clamped to the run) and draws it: the listing's page and marker
  // at the instruction, the tape view and the head. False when the record is not usable.
  bool GoTo(MachineState& m, uint64_t step);
  // A command is about to run, or has ended: the marker that GoTo drew goes first, since only the
  // bar's screen shows a stopped run.
  void CommandStarts(MachineState& m);
  void CommandEnded() { inCommand_ = false; }

 private:
  static MachineAt Now(const MachineState& m) { return {m.pc, m.head, m.tape}; }
  // Nothing has changed the program or the machine since the record left them.
  bool Unchanged(const MachineState& m) const;

  RunHistory history_;
  uint64_t steps_ = 0;     // the run's steps so far
  uint64_t pending_ = 0;   // steps not reported to the history yet
  uint64_t position_ = 0;  // the step the machine is at, once the run has ended
  bool ended_ = false;     // a run has ended and nothing has been seen to change since
  bool inCommand_ = false;
  int16_t endPc_ = 1;       // where the next run starts after the last step (the run's end)
  int16_t positionPc_ = 1;  // the instruction the run was on at position_
  int16_t marked_ = 0;      // the instruction whose marker GoTo drew, 0 for none
  MachineAt left_;          // the machine as the record left it
  ProgramTable program_{};
  int16_t count_ = 0;
};

}  // namespace orv
