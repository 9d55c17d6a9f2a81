#include "machine/step.h"

namespace orv {

// Placeholders until stepping is built.
void Step(MachineState& m, int16_t& /*pc*/) { m.stopRun = true; }
void CheckProgram(MachineState& m) { m.checked = true; }

}  // namespace orv
