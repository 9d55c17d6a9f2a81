// The "Archivo" pull-down of the menu bar, and its two commands that are not file operations:
// "Nuevo", which empties the machine, and "Fin", the only way out of the program.
#pragma once

#include "files/store/file_system.h"
#include "machine/machine_state.h"

namespace orv {

// Runs the pull-down until Esc or a command that closes it. When it closes on "Cargar",
// "Apendizar" or "Nuevo", the listing (and after "Nuevo" the tape view) is drawn into menuSave, so
// the menu bar's restore shows the program as it now is.
void FileMenu(MachineState& m, FileSystem& fs);
// The same on the platform's own files.
void FileMenu(MachineState& m);

// Empties the machine for a new program called "NoName", after offering to save unsaved changes;
// Esc at that question gives up.
void NewProgram(MachineState& m, FileSystem& fs, bool& closeMenu);
// Turns the screen black with the cursor shown and ends the process with status 0, after offering
// to save unsaved changes; Esc at that question gives up.
void QuitProgram(MachineState& m, FileSystem& fs, bool& closeMenu);

}  // namespace orv
