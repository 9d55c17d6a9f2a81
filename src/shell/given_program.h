// The program named on the command line, read before the terminal is taken over and loaded into
// the started machine as "Cargar" loads a file. The file is read once, through the file layer, and
// what was read is what loads: a text source is assembled into records in memory then, and its
// errors are kept for standard error, where they stand when the terminal is given back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/save_load.h"
#include "files/store/file_system.h"
#include "machine/machine_state.h"

namespace orv {

struct GivenProgram {
  ProgramArgument argument;
  std::vector<uint8_t> records;     // the file's own bytes, or a source's assembled
  std::vector<std::string> errors;  // lines for standard error, without the program's name
};

// Reads what `argument` names: the file itself when it is an ordinary one, else, as Cargar names
// program files, the argument with ".tur" added. Never opens anything that is not an ordinary
// file, so that a FIFO or a device cannot stop the start.
GivenProgram ReadGivenProgram(FileSystem& fs, const std::string& argument);

// Loads it into the started machine; a failure shows its message over an empty program.
void LoadGivenProgram(MachineState& m, const GivenProgram& given);

}  // namespace orv
