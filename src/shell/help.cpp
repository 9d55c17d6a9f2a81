#include "shell/help.h"

namespace orv {

// Not built yet: the menu bar can already dispatch to it.
void ShowHelp(MachineState& /*m*/) {}

}  // namespace orv
