// Executing one instruction, and checking a program before it runs.
#pragma once

#include <cstdint>

#include "machine/machine_state.h"

namespace orv {

// Executes program[pc] against the tape and the head (through StepCore), keeps headColumn in step
// with the head, sets stopRun when the machine stops, and erases the head marker from the screen.
// The caller redraws the tape view.
void Step(MachineState& m, int16_t& pc);

// Rebuilds the alphabet and refuses a program whose goto or if names an instruction outside it.
void CheckProgram(MachineState& m);

}  // namespace orv
