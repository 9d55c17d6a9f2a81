/*
 * Decodes a line into code points, so that an index plus one is a column, and builds the message
 * texts that quote words and positions from it.
 */
#include "source/source_text.h"

#include "text/cp437.h"
#include "text/words.h"

namespace orv::source {

SourceLine DecodeLine(std::string_view text, int number) {
  SourceLine line;
  line.number = number;
  std::size_t i = 0;
  while (i < text.size()) {
    const Utf8Step step = DecodeUtf8(text.substr(i));
    // A genuine U+FFFD takes three bytes, so the length tells it from a malformed byte. In "ab"
    // followed by a stray 0x80 the column is 3.
    if (step.cp == 0xFFFD && step.length == 1 && static_cast<unsigned char>(text[i]) >= 0x80 &&
        !line.badUtf8Column) {
      line.badUtf8Column = static_cast<int>(line.chars.size()) + 1;
    }
    line.chars += step.cp;
    i += step.length;
  }
  return line;
}

std::string Utf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

namespace {

std::string CutWord(std::u32string_view s) {
  // Counts code points, so no character is split: 40 stay whole, 41 become 40 and "…".
  return s.size() <= kWordShown ? Utf8(s) : Utf8(s.substr(0, kWordShown)) + "…";
}

}  // namespace

std::string ShownWord(std::u32string_view s) { return Shown(CutWord(s)); }
std::string QuotedWord(std::u32string_view s) { return Quoted(CutWord(s)); }

std::string NoteLine(std::string_view file, const SourceNote& note, std::string_view kind) {
  return DisplayName(file) + ':' + std::to_string(note.line) + ':' + std::to_string(note.column) +
         ": " + std::string(kind) + ": " + note.message;
}

}  // namespace orv::source
