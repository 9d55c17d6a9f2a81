// The "Opciones" pull-down of the menu bar: the run speed, trace mode, back to the first
// instruction, and the alphabet and information windows.
#pragma once

#include "machine/machine_state.h"

namespace orv {

// Runs the pull-down until Esc. The pull-down and the highlighted "Opciones" are still on the
// screen when it returns: the menu bar's restore takes them away.
void OptionsMenu(MachineState& m);

// The speed chooser: a small column of the digits 1 to 4 beside the pull-down.
void VelocityDialog(MachineState& m);

}  // namespace orv
