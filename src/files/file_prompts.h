// The prompts that set the names the file commands work with, and the directory listing.
#pragma once

#include <string>

#include "files/store/file_system.h"
#include "machine/machine_state.h"

namespace orv {

// "File Name :": edits fileName (at most 20 characters). Esc leaves it as it was and sets
// `cancelled`; Enter clears it.
void AskFileName(MachineState& m, bool& cancelled);

// "Tray.:": edits pathName (at most 30 characters), the prefix put before every program file
// name. Esc keeps the old path.
void AskPath(MachineState& m);

// "Mascara  :": edits maskName (at most 30 characters; Esc keeps the old one), then lists the
// files that match it.
void ShowDirectory(MachineState& m, FileSystem& fs);

// The ordinary files that match `mask`, 18 to a page in three columns of six inside the directory
// box; Enter shows the next page, Esc ends the listing.
void ListDirectory(MachineState& m, FileSystem& fs, std::string mask);

}  // namespace orv
