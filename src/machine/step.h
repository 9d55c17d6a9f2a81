// Executing one instruction, and checking a program before it runs.
#pragma once

#include <cassert>
#include <cstdint>

#include "machine/core/step_core.h"
#include "machine/machine_state.h"
#include "machine/tape_view.h"

namespace orv {

// Executes program[pc] against the tape and the head (through StepCore), keeps headColumn in step
// with the head, sets stopRun when the machine stops, and erases the head marker from the screen.
// The caller redraws the tape view. Inline, with the core: a run at full speed is little else.
inline void Step(MachineState& m, int16_t& pc) {
  assert(pc >= 1 && pc <= ProgramCapacity);
  WriteAt(m.con, m.headColumn, kHeadRow, " ");
  const int16_t before = m.head;
  if (StepCore(m.program, m.tape, m.head, pc)) m.stopRun = true;
  // The head moved by at most one cell; leaving the view puts the column at -1 or 81 until the
  // caller's UpdateTapeView scrolls it.
  m.headColumn = static_cast<int16_t>(m.headColumn + 2 * (m.head - before));
}

// Rebuilds the alphabet and refuses a program whose goto or if names an instruction outside it.
void CheckProgram(MachineState& m);

}  // namespace orv
