#include "shell/options_menu.h"

namespace orv {

// Not built yet: the menu bar can already dispatch to it.
void OptionsMenu(MachineState& /*m*/) {}

}  // namespace orv
