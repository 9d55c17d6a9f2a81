// Text files read line by line, the program sources and the grader's cases files: lines as code
// points, so that every message can point at the column a user sees in an editor, and the notes
// that such messages are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::source {

// Something a reader could not read (an error) or could read but would not run as written (a
// warning), at a line and column counted from 1 in characters, not bytes.
struct SourceNote {
  int line = 0;
  int column = 0;
  std::string message;  // UTF-8, with any word from the text shown safely
};

// A reader stops after this many errors: the rest would mostly be the same fault again.
constexpr std::size_t kMaxErrors = 100;

// One line as code points, each with the column it stands in.
struct SourceLine {
  std::u32string chars;
  int number = 0;
  std::optional<int> badUtf8Column;  // the first malformed sequence, if any
};

SourceLine DecodeLine(std::string_view text, int number);

// Calls `each(line)` for every line of `source`, numbered from 1 (a byte order mark at the start
// is skipped, "\r\n" ends a line as "\n" does), for as long as it returns true.
template <typename Each>
void ForEachLine(std::string_view source, Each each) {
  if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
  int number = 0;
  while (!source.empty()) {
    const std::size_t end = std::min(source.find('\n'), source.size());
    std::string_view text = source.substr(0, end);
    source.remove_prefix(std::min(end + 1, source.size()));
    if (text.ends_with('\r')) text.remove_suffix(1);
    if (!each(DecodeLine(text, ++number))) return;
  }
}

inline bool IsBlank(char32_t c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
inline bool IsNameStart(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool IsNameChar(char32_t c) { return IsNameStart(c) || IsDigit(c); }

std::string Utf8(std::u32string_view s);
// A word of the text shown safely for the messages, cut after its first kWordShown characters
// ("…" standing for the rest), so that a message never repeats a whole file; and the same between
// double quotes.
constexpr std::size_t kWordShown = 40;
std::string ShownWord(std::u32string_view s);
std::string QuotedWord(std::u32string_view s);

// "FILE:LINE:COLUMN: KIND: MESSAGE", the file name shown safely.
std::string NoteLine(std::string_view file, const SourceNote& note, std::string_view kind);

}  // namespace orv::source
