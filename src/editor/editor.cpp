#include "editor/editor.h"

namespace orv {

// Not built yet: the menu bar can already dispatch to it.
void EditProgram(MachineState& /*m*/) {}

}  // namespace orv
