// The commands of tur, each in a file of its own (list_command.cpp, ...), and the table that
// names them: the command line, the usage and the help are all made from the table, so a new
// command is a new file and one more row in commands.cpp.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tur/arguments.h"
#include "tools/tur/context.h"

namespace orv::tur {

struct Command {
  std::string_view name;
  std::string_view synopsis;  // what follows "tur NAME" in the usage
  std::string_view help;      // what it does and its options, each line indented two spaces
  std::span<const OptionSpec> options;
  // Runs the command on arguments read against `options`; the help has been dealt with.
  int (*run)(const Arguments& args, Context& context);
};

// The table, in the order the help lists the commands.
std::span<const Command* const> Commands();

extern const Command kListCommand;
extern const Command kAsmCommand;
extern const Command kRunCommand;
extern const Command kTestCommand;

// "usage: tur NAME SYNOPSIS" and the help, as `tur NAME --help` prints it.
std::string CommandHelp(const Command& command);

}  // namespace orv::tur
