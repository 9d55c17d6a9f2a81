// The run loop: the menu bar's "Correr" command.
#pragma once

#include "machine/machine_state.h"

namespace orv {

void RunProgram(MachineState& m);

}  // namespace orv
