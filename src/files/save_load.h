// Saving, loading and appending programs from the file pull-down, and the question whether to save
// first that the commands which discard work put.
#pragma once

#include <string_view>

#include "files/store/file_system.h"
#include "files/store/program_file.h"
#include "machine/machine_state.h"

namespace orv {

// Asks for the file name and, for an existing file, whether to overwrite it, then writes the
// program. `markItem`: run from the pull-down, so "Salvar" shows selected. Sets `closeMenu` when
// the program was written or the user chose not to overwrite.
void SaveProgram(MachineState& m, FileSystem& fs, bool markItem, bool& closeMenu);

// "Salvar archivo <word> ? (s/n)": s or S saves first, n or N does not, Esc sets `escaped` so the
// caller gives up its command.
void AskSave(MachineState& m, FileSystem& fs, std::string_view word, bool& escaped,
             bool& closeMenu);

// Load replaces the program by a file's, after offering to save unsaved changes; Append puts the
// file's instructions behind the program's. A file that is missing, too big or damaged leaves the
// program as it was. Sets `closeMenu` whenever the file could be opened.
void LoadProgram(MachineState& m, FileSystem& fs, LoadMode mode, bool& closeMenu);

// A program handed over from outside at start-up (the web page's link): the file at `path` loaded
// as Cargar loads one, and kept as unsaved changes under `name`, as if typed, so a save asks for
// the name and never replaces a file unasked. A file the loader refuses gives the loader's own
// message and leaves the program empty; `unreadable` says that what came was no file at all,
// which the loader calls "formato ilegal". With `tapePath`, the tape as it was handed over too
// (1000 cells, each blank or a symbol of the program), the head on cell `head`; a tape that is not
// that is left blank.
struct HandedProgram {
  std::string path;
  std::string name;  // as the File Name prompt holds it (code page 437)
  bool unreadable = false;
  std::string tapePath;
  int head = 0;
};
void OpenHandedProgram(MachineState& m, FileSystem& fs, const HandedProgram& handed);

}  // namespace orv
