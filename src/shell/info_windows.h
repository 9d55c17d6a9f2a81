// The two read-only windows of the options menu: the tape symbols the program uses, and what the
// machine holds (file, size, free room, path, mask, the two heads).
#pragma once

#include "machine/machine_state.h"

namespace orv {

// Lists the alphabet ten symbols to a page, "!" to "}"; shows nothing while the alphabet is just
// the blank.
void ShowAlphabet(MachineState& m);

// The file name, the program's size and free room, the path, the mask and the two heads.
void ShowInfo(MachineState& m);

}  // namespace orv
