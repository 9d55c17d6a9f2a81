// The `tur` command: list, assemble, run, draw and test programs without the screen.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "files/store/file_system.h"
#include "tools/tur/context.h"

namespace orv::tur {

// Exit statuses. A run that halts is a success; every other end of a run is a failure of the
// program, told apart from a failure of the command itself.
constexpr int kExitOk = 0;
constexpr int kExitNotHalted = 1;  // a run that did not halt, a source with errors, a failed case
constexpr int kExitUsage = 2;      // bad arguments, or a file that cannot be read or written
constexpr int kExitNeverHalts = 3;
constexpr int kExitInterrupted = 130;  // Ctrl-C stopped a run: 128 + SIGINT, as a shell counts

// Runs the command line `args` (without the program's own name). Results go to the context's
// standard output, messages to its standard error, one line each.
int TurMain(const std::vector<std::string>& args, Context& context);

// The same with no standard input, no terminal and no Ctrl-C.
int TurMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            FileSystem& fs);

}  // namespace orv::tur
