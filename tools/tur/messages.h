// What tur says, written once: names and words from outside shown safely, the reasons a file
// cannot be read or written, and the one place where messages get their "tur: " prefix. Every
// command reports the same cause in the same words.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace orv::tur {

// A file name, a source word or any other text that came from outside, made safe to print on a
// terminal: control characters become escapes ("\033", "\t", "\x9b" for a C1 control or a byte
// that is not UTF-8, "\u202e" for the characters that reorder a line), so a name can never move
// the cursor, set the terminal's title or hide what follows it. Everything else stays as it is.
std::string Shown(std::string_view text);

// The length of the well-formed UTF-8 character at the front of `s` (overlong forms, surrogates and
// code points past U+10FFFF are not), and the character; 0 when there is none.
std::size_t WellFormedUtf8(std::string_view s, char32_t& cp);
// A character that Shown escapes.
bool NeedsEscape(char32_t cp);

// Shown between double quotes, a double quote inside written \".
std::string Quoted(std::string_view text);

// "1 step", "2 steps".
std::string Plural(uint64_t n, std::string_view word);

// Why a call failed, for the end of a message ("no such file or directory"): the platform's
// words for `error`, with the first letter small, except that a directory is "it is a directory"
// and what is not an ordinary file (the file layer's EINVAL) "it is not an ordinary file".
std::string Reason(int error);

// The biggest file tur reads: a program file is at most 11996 bytes, and a source of 2999
// instructions with room for comments fits many times over.
constexpr std::size_t kMaxInputBytes = std::size_t{1} << 20;

// The messages about files, the same in every command. `name` is shown safely here.
std::string CannotRead(std::string_view name, std::string_view reason);
std::string CannotWrite(std::string_view name, std::string_view reason);
std::string TooLarge(std::string_view name);

// Standard input and output, where a file name would stand.
constexpr std::string_view kStandardStream = "-";
// What messages call them.
std::string DisplayName(std::string_view name);

// Writes the messages on standard error: each line starts with "tur: " and ends with a newline.
class Reporter {
 public:
  explicit Reporter(std::ostream& err) : err_(err) {}
  // A usage error: the message and where the command's help is. Returns the usage status.
  int Usage(std::string_view command, std::string_view message);
  // A failure with its exit status.
  int Fail(std::string_view message, int status);
  void Note(std::string_view message);
  std::ostream& stream() { return err_; }

 private:
  std::ostream& err_;
};

}  // namespace orv::tur
