// Start-up: the machine's start values and the main screen.
#pragma once

#include "machine/machine_state.h"

namespace orv {

constexpr int kMenuBarRow = 2;

void Startup(MachineState& m);

}  // namespace orv
