// The command line of one command, read the same way for every command: options may stand before,
// between and after the other arguments; "--name=value" and "--name value" (and "-oFILE" and
// "-o FILE" for a short one) are alike; "--" ends the options; "-" alone is standard input or
// output, an ordinary argument. Each option says what its value must be, and the reader checks and
// converts it, so that a wrong value is told in the same words in every command.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tur/grading.h"

namespace orv::tur {

enum class ValueKind {
  kNone,         // a flag: --trace
  kText,         // any text: --dir DIR
  kFileName,     // a file name, not empty ("-" for a standard stream)
  kTape,         // symbols for the tape, given in UTF-8 and kept in its code page
  kNumber,       // a whole number in the option's range
  kNumberTimes,  // N or N:K, N a whole number in the option's range and K from 1: the K-th time
};

// The numbers an option takes, and what it calls them when one is wrong: "--at needs a cell from
// 1 to 1000, not "0"".
struct NumberRange {
  std::string_view what;  // "a cell"
  uint64_t least = 0;
  uint64_t most = std::numeric_limits<uint64_t>::max();
  // A limit of what can be counted rather than a part of the range: the message leaves it out, and
  // a number past it is "too large" ("--max-steps 99999999999999999999: too large").
  bool mostIsLimit = false;
};

// Numbers from `least` that may be as large as can be counted, up to `limit`.
constexpr NumberRange UpToLimit(std::string_view what, uint64_t least, uint64_t limit) {
  return {what, least, limit, true};
}

struct OptionSpec {
  std::string_view name;  // "--tape" or "-o"
  ValueKind value = ValueKind::kNone;
  NumberRange range = {};  // for kNumber and kNumberTimes

  bool TakesValue() const { return value != ValueKind::kNone; }
};

// One use of an option, its value converted.
struct GivenOption {
  std::string name;
  std::string text;     // the value as given (empty for a flag); a tape's in its code page
  uint64_t number = 0;  // a number's value; N of N:K
  uint64_t times = 1;   // K of N:K
};

struct Arguments {
  std::vector<std::string> operands;
  std::vector<GivenOption> options;  // in the order given
  bool help = false;  // --help or -h: the command prints its help and does nothing else
  // What is wrong with the first option whose value is wrong ("--rows needs a number from 2 to
  // 20000, not "1""). The command reports it once it has checked its operands, so that a missing
  // program is said before a wrong value.
  std::optional<std::string> wrongValue;

  bool Has(std::string_view name) const;
  // The last use of `name`, which is the one that counts; null when it is not given.
  const GivenOption* Last(std::string_view name) const;
  // The value of the last use of `name`.
  std::optional<std::string> Value(std::string_view name) const;
  std::optional<uint64_t> Number(std::string_view name) const;
};

// Reads `args` against the command's options. On a mistake in the options themselves returns the
// message ("--tape needs a value", "run has no option --fast"); a wrong value is kept in
// `out.wrongValue`.
std::optional<std::string> ReadArguments(std::string_view command,
                                         std::span<const OptionSpec> known,
                                         const std::vector<std::string>& args, Arguments& out);

}  // namespace orv::tur
