// The four help pages of the menu bar's "aYuda" command.
#pragma once

#include "machine/machine_state.h"

namespace orv {

void ShowHelp(MachineState& m);

}  // namespace orv
