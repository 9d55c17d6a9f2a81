// The "Archivo" pull-down of the menu bar.
#pragma once

#include "machine/machine_state.h"

namespace orv {

void FileMenu(MachineState& m);

}  // namespace orv
