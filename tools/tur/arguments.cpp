/*
 * Sorts a command's arguments into operands and options in one pass from left to right, and reads
 * the whole numbers given as text. ReadArguments looks options up in the caller's table and stops
 * at the first mistake, so `out` may then be partly filled. Values stay text there; turning them
 * into numbers is a separate step. Options are stored under the name as typed, which is what Has
 * and Value compare.
 */
#include "tools/tur/arguments.h"

#include <charconv>

#include "tools/tur/messages.h"

namespace orv::tur {
namespace {

const OptionSpec* Find(std::span<const OptionSpec> known, std::string_view name) {
  for (const OptionSpec& s : known) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

}  // namespace

bool Arguments::Has(std::string_view name) const {
  for (const auto& [option, value] : options) {
    if (option == name) return true;
  }
  return false;
}

std::optional<std::string> Arguments::Value(std::string_view name) const {
  std::optional<std::string> last;
  for (const auto& [option, value] : options) {
    if (option == name) last = value;
  }
  return last;
}

std::optional<std::string> ReadArguments(std::string_view command,
                                         std::span<const OptionSpec> known,
                                         const std::vector<std::string>& args, Arguments& out) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Once "--" has been seen, even "--help" is an operand.
    if (optionsEnded || a == kStandardStream || !a.starts_with('-')) {
      out.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      out.help = true;
      continue;
    }
    std::string name = a;
    std::optional<std::string> value;
    const OptionSpec* option = nullptr;
    if (a.starts_with("--")) {
      // Only the first = divides, so --tape=a=b gives a=b. With --tape= the value is empty but
      // present, and the next argument is left alone.
      if (const auto eq = a.find('='); eq != std::string::npos) {
        value = a.substr(eq + 1);
        name.resize(eq);
      }
      option = Find(known, name);
    } else {
      // A short option may carry its value right behind it: -oFILE, -j4.
      name = a.substr(0, 2);
      option = Find(known, name);
      if (option && a.size() > 2) value = a.substr(2);
    }
    if (!option) {
      return std::string(command) + " has no option " + Shown(a.starts_with("--") ? name : a);
    }
    if (option->takesValue && !value) {
      if (i + 1 == args.size()) return Shown(name) + " needs a value";
      // The next argument is taken whatever it looks like, even one that starts with a dash, and
      // skipped by the loop.
      value = args[++i];
    }
    if (!option->takesValue && value) return Shown(name) + " takes no value";
    out.options.emplace_back(name, value.value_or(""));
  }
  return std::nullopt;
}

std::optional<uint64_t> WholeNumber(std::string_view text) {
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text[0] == '-' || text[0] == '+' || ec != std::errc{} ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

bool OnlyDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string TooLargeNumber(std::string_view option, std::string_view text, uint64_t most) {
  const auto n = WholeNumber(text);
  // Two ways to be too large: with `most` 1024, 1025 is read and compared, while twenty nines
  // overflow and are known only by their digits. Text such as "many" gives an empty result.
  if ((n && *n > most) || (!n && OnlyDigits(text))) {
    return std::string(option) + " " + Shown(text) + ": too large";
  }
  return "";
}

}  // namespace orv::tur
