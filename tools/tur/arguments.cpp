/*
 * Turns the words after a command's name into operands and checked, converted option values. The
 * work is done in two passes: the first sorts the words and pairs each option with its spec, the
 * second converts the values in the order given. A mistake in the options themselves ends the
 * first pass with a returned message, while a wrong value is only stored in the result for the
 * command to report later. The lookups then search the stored options by name, so they give
 * converted values only after a read that found nothing wrong.
 */
#include "tools/tur/arguments.h"

#include <charconv>

#include "tools/tur/messages.h"

namespace orv::tur {
namespace {

// Matches the whole name exactly, with no abbreviations. The pointer leads into the caller's
// table, so it is good only as long as that table is.
const OptionSpec* Find(std::span<const OptionSpec> known, std::string_view name) {
  for (const OptionSpec& s : known) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// A whole number, all of it digits.
std::optional<uint64_t> WholeNumber(std::string_view text) {
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The empty test has to come before `text[0]`. Comparing `end` with the end of the text refuses
  // trailing characters: "12x" parses as 12 but stops at the x.
  if (text.empty() || text[0] == '-' || text[0] == '+' || ec != std::errc{} ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Digits only, but more than a whole number holds: a number too large rather than no number.
bool OnlyDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "a cell from 1 to 1000", "a whole number from 1": the numbers an option takes, as a message
// names them.
std::string RangeWords(const NumberRange& range) {
  std::string words(range.what);
  // A range of 0 up to a limit adds no numbers at all, leaving just `what`.
  if (range.mostIsLimit) {
    if (range.least != 0) words += " from " + std::to_string(range.least);
  } else {
    words += " from " + std::to_string(range.least) + " to " + std::to_string(range.most);
  }
  return words;
}

// Checks `given.text` against the option's kind and fills in its converted value; returns what is
// wrong with it.
std::optional<std::string> Convert(const OptionSpec& option, GivenOption& given) {
  const std::string& text = given.text;
  const std::string name = Shown(option.name);
  const NumberRange& range = option.range;
  switch (option.value) {
    case ValueKind::kNone:
    case ValueKind::kText: return std::nullopt;
    case ValueKind::kFileName:
      if (text.empty()) return name + " needs a file name";
      return std::nullopt;
    case ValueKind::kTape: {
      std::string bad;
      const auto cells = TapeFromUtf8(text, bad);
      if (!cells) return name + ": " + Quoted(bad) + " is not a symbol of the tape";
      // `text` refers to `given.text`, so this assignment changes it too; nothing may read the
      // original spelling after this.
      given.text = *cells;
      return std::nullopt;
    }
    case ValueKind::kNumber: {
      const auto n = WholeNumber(text);
      // A number too big for 64 bits comes back from WholeNumber as nothing, just as "abc" does;
      // OnlyDigits tells the two apart. Without `mostIsLimit` both get the range message below.
      if (range.mostIsLimit && ((n && *n > range.most) || (!n && OnlyDigits(text)))) {
        return name + " " + Shown(text) + ": too large";
      }
      if (!n || *n < range.least || *n > range.most) {
        return name + " needs " + RangeWords(range) + ", not " + Quoted(text);
      }
      given.number = *n;
      return std::nullopt;
    }
    case ValueKind::kNumberTimes: {
      // Without a colon `find` gives npos, so `substr` takes the whole text and K is 1. "7:3"
      // gives 7 and 3; "7:", "7:0" and "7:2:1" are refused.
      const std::size_t colon = text.find(':');
      const auto n = WholeNumber(std::string_view(text).substr(0, colon));
      const auto times = colon == std::string::npos
                             ? std::optional<uint64_t>(1)
                             : WholeNumber(std::string_view(text).substr(colon + 1));
      if (!n || *n < range.least || *n > range.most || !times || *times < 1) {
        return name + " needs " + RangeWords(range) + ", or N:K for its K-th time, not " +
               Quoted(text);
      }
      given.number = *n;
      given.times = *times;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

bool Arguments::Has(std::string_view name) const { return Last(name) != nullptr; }

// Runs through to the end so that a later use wins: "-o a -o b" finds b. The pointer is into
// `options` and does not survive a change to that vector.
const GivenOption* Arguments::Last(std::string_view name) const {
  const GivenOption* last = nullptr;
  for (const GivenOption& option : options) {
    if (option.name == name) last = &option;
  }
  return last;
}

std::optional<std::string> Arguments::Value(std::string_view name) const {
  if (const GivenOption* last = Last(name)) return last->text;
  return std::nullopt;
}

// An option of a kind that holds no number still yields a value here, the default 0, not nullopt.
std::optional<uint64_t> Arguments::Number(std::string_view name) const {
  if (const GivenOption* last = Last(name)) return last->number;
  return std::nullopt;
}

// `out` must arrive with no options, since `specs` is matched to `out.options` by index.
std::optional<std::string> ReadArguments(std::string_view command,
                                         std::span<const OptionSpec> known,
                                         const std::vector<std::string>& args, Arguments& out) {
  bool optionsEnded = false;
  std::vector<const OptionSpec*> specs;  // of out.options, one for one
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The lone "-" has to be let through here, before the tests for a leading dash. After "--"
    // even a second "--" is an operand.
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
      // Only the first '=' splits: "--dir=a=b" is "--dir" with "a=b". "--dir=" has a value, an
      // empty one, so the next word is not taken for it.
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
    if (option->TakesValue() && !value) {
      if (i + 1 == args.size()) return Shown(name) + " needs a value";
      // The next word is taken whatever it looks like, so "--help" right after such an option is
      // its value.
      value = args[++i];
    }
    if (!option->TakesValue() && value) return Shown(name) + " takes no value";
    out.options.push_back({name, value.value_or("")});
    specs.push_back(option);
  }
  // The values once the options are all known to be right, each in the order given.
  for (std::size_t k = 0; k < out.options.size() && !out.wrongValue; ++k) {
    out.wrongValue = Convert(*specs[k], out.options[k]);
  }
  return std::nullopt;
}

}  // namespace orv::tur
