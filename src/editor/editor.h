// The program editor: the menu bar's "Editar" command, and where a run lands when its program check
// fails, with `cursor` on the faulty instruction.
#pragma once

#include "machine/machine_state.h"

namespace orv {

// Shows the page of the listing that holds `cursor` and answers keys until Esc, or until the last
// instruction is deleted. An empty program starts with the entry of instruction 1.
void EditProgram(MachineState& m);

// Opens a slot at `cursor` by moving instructions cursor..count one place on; the slot keeps its
// old instruction. Requires count < 2999 and 1 <= cursor <= count.
void InsertSlot(MachineState& m);

// Keeps every goto and if pointing at the instruction it pointed at, after a slot was opened at
// `cursor` (inserting) or the instruction there removed. Works on the count and cursor that hold
// after the change.
void Renumber(MachineState& m, bool inserting);

// Removes instruction `cursor`, renumbers the jumps and redraws the page. Sets `leaveEditor` when
// the program has become empty.
void DeleteInstruction(MachineState& m, bool& leaveEditor);

}  // namespace orv
