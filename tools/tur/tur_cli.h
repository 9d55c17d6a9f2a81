// The `tur` command: list, assemble, run, draw and test programs without the screen.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "files/store/file_system.h"
#include "tools/tur/context.h"
#include "tools/tur/exit_status.h"

namespace orv::tur {

// Runs the command line `args` (without the program's own name) and returns the exit status.
// Results go to the context's standard output, messages to its standard error, one line each.
int TurMain(const std::vector<std::string>& args, Context& context);

// The same with no standard input, no terminal and no Ctrl-C.
int TurMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            FileSystem& fs);

}  // namespace orv::tur
