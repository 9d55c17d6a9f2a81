#include "machine/step.h"

#include <cassert>

#include "console/dialog_box.h"
#include "machine/step_core.h"
#include "machine/tape_view.h"

namespace orv {

void Step(MachineState& m, int16_t& pc) {
  assert(pc >= 1 && pc <= ProgramCapacity);
  WriteAt(m.con, m.headColumn, kHeadRow, " ");
  const int16_t before = m.head;
  if (StepCore(m.program, m.tape, m.head, pc)) m.stopRun = true;
  // The head moved by at most one cell; leaving the view puts the column at -1 or 81 until the
  // caller's UpdateTapeView scrolls it.
  m.headColumn = static_cast<int16_t>(m.headColumn + 2 * (m.head - before));
}

void CheckProgram(MachineState& m) {
  m.alphabet = CharSet{' '};
  m.jumpError = false;
  int16_t i = 0;
  while (i < m.count && !m.jumpError) {
    ++i;
    const Instruction& ins = m.program[i];
    if (ins.op == OpIf || ins.op == OpWrite) m.alphabet.Add(ins.symbol);
    if (ins.op <= OpIf && (ins.target < 1 || ins.target > m.count)) m.jumpError = true;
  }
  if (m.jumpError) {
    // The editor opens on the faulty instruction; the program counter is left alone.
    m.cursor = i;
    m.checked = false;
    MessageBox(m.con, m.dialogSave, "salto muy largo,");
    return;
  }
  m.checked = true;
  m.pc = 1;
}

}  // namespace orv
