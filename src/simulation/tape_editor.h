// The tape editor: the menu bar's "Modificar cinta" command.
#pragma once

#include "machine/machine_state.h"

namespace orv {

void ModifyTape(MachineState& m);

}  // namespace orv
