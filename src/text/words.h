// Words from outside shown safely, and the small phrases every message builds from: text that any
// reader of a file, the grader and every command of tur show alike, so they all say the same thing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// A file name, a source word or any other text that came from outside, made safe to print on a
// terminal: control characters become escapes ("\033", "\t", "\x9b" for a C1 control or a byte
// that is not UTF-8, "\u202e" for the characters that reorder a line, "\ufffe" for a noncharacter),
// so a name can never move the cursor, set the terminal's title or hide what follows it, nor make
// a report that holds it unreadable. Everything else stays as it is.
std::string Shown(std::string_view text);

// The length of the well-formed UTF-8 character at the front of `s` (overlong forms, surrogates and
// code points past U+10FFFF are not), and the character; 0 when there is none.
std::size_t WellFormedUtf8(std::string_view s, char32_t& cp);
// A character that Shown escapes.
bool NeedsEscape(char32_t cp);

// Shown between double quotes, a double quote inside written \".
std::string Quoted(std::string_view text);

// Columns a UTF-8 text takes on a terminal, a character a column.
std::size_t Columns(std::string_view utf8);

// "1 step", "2 steps".
std::string Plural(uint64_t n, std::string_view word);

// Standard input and output, where a file name would stand.
constexpr std::string_view kStandardStream = "-";
// What messages call them.
std::string DisplayName(std::string_view name);

}  // namespace orv
