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
  // What follows "tur NAME" in the usage; a long one in lines, which are set under its first.
  std::string_view synopsis;
  std::string_view help;  // what it does and its options, each line indented two spaces
  std::span<const OptionSpec> options;
  // Runs the command on arguments read against `options`; the help has been dealt with.
  int (*run)(const Arguments& args, Context& context);
};

// The table, in the order the help lists the commands.
std::span<const Command* const> Commands();

extern const Command kListCommand;
extern const Command kAsmCommand;
extern const Command kRunCommand;
extern const Command kDotCommand;
extern const Command kTestCommand;
extern const Command kExercisesCommand;

// "usage: tur NAME SYNOPSIS" and the help, as `tur NAME --help` prints it.
std::string CommandHelp(const Command& command);

// `lead`, the name and the synopsis, its lines after the first set under the first, and a newline.
std::string SynopsisLines(std::string_view lead, const Command& command);

}  // namespace orv::tur
