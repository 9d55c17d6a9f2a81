// The menu bar on row 2: one pass reads one key and moves the selection or runs one command.
#pragma once

#include <array>

#include "machine/machine_state.h"

namespace orv {

// The six commands of the bar, in its order. Tests put stand-ins here.
using MenuCommand = void (*)(MachineState&);
using MenuCommands = std::array<MenuCommand, 6>;
extern const MenuCommands kMenuCommands;

void MainMenu(MachineState& m, const MenuCommands& commands = kMenuCommands);

}  // namespace orv
