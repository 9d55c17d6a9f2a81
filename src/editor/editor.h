// The program editor: the menu bar's "Editar" command.
#pragma once

#include "machine/machine_state.h"

namespace orv {

void EditProgram(MachineState& m);

}  // namespace orv
