#include "simulation/tape_editor.h"

namespace orv {

// Not built yet: the menu bar can already dispatch to it.
void ModifyTape(MachineState& /*m*/) {}

}  // namespace orv
