// Start-up: the machine's start values and the main screen.
#pragma once

#include "machine/machine_state.h"

namespace orv {

void Startup(MachineState& m);

}  // namespace orv
