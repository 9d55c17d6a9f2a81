#include "simulation/run.h"

namespace orv {

// Not built yet: the menu bar can already dispatch to it.
void RunProgram(MachineState& /*m*/) {}

}  // namespace orv
