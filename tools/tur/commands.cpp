#include "tools/tur/command.h"

namespace orv::tur {

std::span<const Command* const> Commands() {
  static constexpr const Command* kCommands[] = {&kListCommand, &kAsmCommand, &kRunCommand,
                                                 &kTestCommand};
  return kCommands;
}

std::string CommandHelp(const Command& command) {
  std::string text = "usage: tur ";
  text += command.name;
  text += ' ';
  text += command.synopsis;
  text += "\n\n";
  text += command.help;
  return text;
}

}  // namespace orv::tur
