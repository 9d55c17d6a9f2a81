/*
 * Assigns the start values first, then draws the tape view from them.
 */
#include "machine/reset_machine.h"

#include "machine/tape_view.h"

namespace orv {

void ResetMachine(MachineState& m) {
  for (int i = 1; i <= TapeCapacity; ++i) m.tape[i] = ' ';
  m.alphabet = CharSet{' '};
  m.head = kStartHead;
  m.tapeLeft = kStartTapeLeft;
  m.headColumn = HeadColumnOf(m.head, m.tapeLeft);
  m.stopRun = false;
  m.checked = false;
  m.traceOn = false;
  m.saved = true;
  m.pc = 1;
  m.cursor = 1;
  // A pause of (4 - 3) * 30 = 30 ms after a step.
  m.speed = 3;
  // This alone empties the program; the table keeps its old entries.
  m.count = 0;
  m.listTop = 1;
  DrawTapeFrame(m);
  UpdateTapeView(m);
}

}  // namespace orv
