// The "Opciones" pull-down of the menu bar.
#pragma once

#include "machine/machine_state.h"

namespace orv {

void OptionsMenu(MachineState& m);

}  // namespace orv
