// The `tur` command: list, assemble and run program files without the screen.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "files/store/file_system.h"

namespace orv::tur {

// Exit statuses. A run that halts is a success; every other end of a run is a failure of the
// program, told apart from a failure of the command itself.
constexpr int kExitOk = 0;
constexpr int kExitNotHalted = 1;  // a run that did not halt, or a source with errors
constexpr int kExitUsage = 2;      // bad arguments, or a file that cannot be read or written
constexpr int kExitNeverHalts = 3;

// Runs the command line `args` (without the program's own name). Results go to `out`, messages
// to `err`, one line each.
int TurMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            FileSystem& fs);

}  // namespace orv::tur
