/*
 * Converts UTF-8 to the tape's bytes, places them under the head, and turns the non-blank stretch
 * back into UTF-8.
 */
#include "grading/tape_text.h"

#include "text/cp437.h"

namespace orv::grading {

std::optional<std::string> TapeFromUtf8(std::string_view utf8, std::string& bad) {
  std::string cp437;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const Utf8Step step = DecodeUtf8(utf8.substr(i));
    // U+FFFD is refused before the lookup, whether it marks malformed input or stands in the text
    // itself.
    const auto byte = step.cp == 0xFFFD ? std::nullopt : Cp437FromUnicode(step.cp);
    if (!byte) {
      bad = std::string(utf8.substr(i, step.length));
      return std::nullopt;
    }
    cp437 += static_cast<char>(*byte);
    i += step.length;
  }
  return cp437;
}

// Five cells at 500 fill 500 to 504; the other cells and the program counter stay as they were.
void PutOnTape(std::string_view cells, int at, MachineRun& state) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    state.tape[at + i] = static_cast<uint8_t>(cells[i]);
  }
  state.head = static_cast<int16_t>(at);
}

WrittenPart WrittenPartOf(const Tape& tape) {
  int first = 1, last = TapeCapacity;
  while (first <= TapeCapacity && tape[first] == ' ') ++first;
  // Past this return some cell is non-blank, which is what stops the backward scan below.
  if (first > TapeCapacity) return {};
  while (tape[last] == ' ') --last;
  return {first, last,
          std::string(reinterpret_cast<const char*>(&tape[first]),
                      static_cast<std::size_t>(last - first + 1))};
}

std::string WrittenPartLine(const Tape& tape) {
  const WrittenPart part = WrittenPartOf(tape);
  if (part.first == 0) return "tape: blank";
  return "tape " + std::to_string(part.first) + ".." + std::to_string(part.last) + ": " +
         Cp437ToUtf8(part.cells);
}

}  // namespace orv::grading
