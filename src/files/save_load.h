// Saving, loading and appending programs from the file pull-down, and the question whether to save
// first that the commands which discard work put.
#pragma once

#include <optional>
#include <string>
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

// The program named on the command line, as the start read it: the file taken (the argument
// itself, or with ".tur" added as Cargar adds it), what it held and why it was not taken.
struct ProgramArgument {
  std::string file;                     // as the platform spells it
  bool fromSource = false;              // a text source, assembled: it has no program file yet
  FileKind kind = FileKind::kOrdinary;  // anything but an ordinary file is refused, said as what
  std::optional<LoadOutcome> refused;   // a load that has failed already (too big, errors)
};

// Loads it as "Cargar" loads a file: the folder it names becomes the path, its name without ".tur"
// or ".txt" the file name, and `fs` gives its records at `file`. A name the code page cannot spell
// leaves the path and the name as they were; the program loads all the same. It counts as saved
// only when it came from the very program file that Cargar would open under that path and name.
// A failure shows the loader's message, or what the file is, and leaves the program empty; a
// program that loaded is drawn in the listing, as the file menu leaves it after "Cargar".
void LoadProgramArgument(MachineState& m, FileSystem& fs, const ProgramArgument& given);

}  // namespace orv
