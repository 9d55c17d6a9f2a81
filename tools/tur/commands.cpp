/*
 * Lays out usage and help text from a command's table row; CommandHelp puts the help under what
 * SynopsisLines builds.
 */
#include "tools/tur/command.h"

namespace orv::tur {

std::span<const Command* const> Commands() {
  // Static, so the span returned stays valid after the call.
  static constexpr const Command* kCommands[] = {&kListCommand, &kAsmCommand,  &kRunCommand,
                                                 &kDotCommand,  &kTestCommand, &kExercisesCommand};
  return kCommands;
}

std::string SynopsisLines(std::string_view lead, const Command& command) {
  std::string text(lead);
  text += command.name;
  text += ' ';
  // After "usage: tur dot " this is 15 blanks, put after each newline in the synopsis.
  const std::string indent(text.size(), ' ');
  for (const char c : command.synopsis) {
    text += c;
    if (c == '\n') text += indent;
  }
  text += '\n';
  return text;
}

std::string CommandHelp(const Command& command) {
  std::string text = SynopsisLines("usage: tur ", command);
  text += '\n';
  text += command.help;
  return text;
}

}  // namespace orv::tur
