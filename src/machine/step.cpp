#include "machine/step.h"

#include <cassert>

#include "console/dialog_box.h"
#include "machine/core/run_end.h"
#include "machine/core/step_core.h"
#include "machine/tape_view.h"

namespace orv {

void CheckProgram(MachineState& m) {
  m.alphabet = CharSet{' '};
  m.jumpError = false;
  int16_t i = 0;
  while (i < m.count && !m.jumpError) {
    ++i;
    const Instruction& ins = m.program[i];
    if (ins.op == OpIf || ins.op == OpWrite) m.alphabet.Add(ins.symbol);
    if (JumpsOutside(ins, m.count)) m.jumpError = true;
  }
  if (m.jumpError) {
    // The editor opens on the faulty instruction; the program counter is left alone.
    m.cursor = i;
    m.checked = false;
    MessageBox(m.con, m.dialogSave, kJumpTooFarWords);
    return;
  }
  m.checked = true;
  m.pc = 1;
}

}  // namespace orv
