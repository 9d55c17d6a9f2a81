// Executing one instruction, and checking a program before it runs.
#pragma once

#include <cstdint>

#include "machine/machine_state.h"

namespace orv {

// Executes program[pc] against the tape and the head, and erases the head marker from the screen.
void Step(MachineState& m, int16_t& pc);

// Rebuilds the alphabet and refuses a program whose goto or if names an instruction outside it.
void CheckProgram(MachineState& m);

}  // namespace orv
