// The command line of one command, read the same way for every command: options may stand before,
// between and after the other arguments; "--name=value" and "--name value" (and "-oFILE" and
// "-o FILE" for a short one) are alike; "--" ends the options; "-" alone is standard input or
// output, an ordinary argument.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tur/grading.h"

namespace orv::tur {

struct OptionSpec {
  std::string_view name;  // "--tape" or "-o"
  bool takesValue = false;
};

struct Arguments {
  std::vector<std::string> operands;
  // The options in the order given, each with its value (empty for one that takes none).
  std::vector<std::pair<std::string, std::string>> options;
  bool help = false;  // --help or -h: the command prints its help and does nothing else

  bool Has(std::string_view name) const;
  // The value of the last use of `name`.
  std::optional<std::string> Value(std::string_view name) const;
};

// Reads `args` against the command's options. On a mistake returns the message ("--tape needs a
// value", "run has no option --fast").
std::optional<std::string> ReadArguments(std::string_view command,
                                         std::span<const OptionSpec> known,
                                         const std::vector<std::string>& args, Arguments& out);

// A whole number, all of it digits.
std::optional<uint64_t> WholeNumber(std::string_view text);

// Digits only, but more than a whole number holds: a number too large rather than no number.
bool OnlyDigits(std::string_view text);

// What an option's number says when it is wrong: "--max-steps 99999999999999999999: too large"
// for one past `most`, otherwise empty.
std::string TooLargeNumber(std::string_view option, std::string_view text, uint64_t most);

}  // namespace orv::tur
