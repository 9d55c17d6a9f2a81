// The run loop: the menu bar's "Correr" command.
#pragma once

#include "machine/machine_state.h"

namespace orv {

class RunRecord;

void RunProgram(MachineState& m);
// The same, keeping the run's steps in `record` (when not null) so that the user can go back over
// them.
void RunProgram(MachineState& m, RunRecord* record);

}  // namespace orv
