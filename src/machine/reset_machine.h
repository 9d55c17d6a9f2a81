// The machine as the program starts it and "Nuevo" leaves it: the state's start values and the
// tape view drawn for them.
#pragma once

#include "machine/machine_state.h"

namespace orv {

// Empties the program, blanks the tape, puts the head back in the middle and draws the tape view.
void ResetMachine(MachineState& m);

}  // namespace orv
