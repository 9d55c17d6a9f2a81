// The few ASCII rules the program needs in more than one place: the letters in either case, and
// the three bytes that the console's write rules take as commands rather than glyphs.
#pragma once

#include <cstdint>

namespace orv {

// a to z become A to Z; every other code stays, the letters of code page 437 above 127 included.
// For any character type: a byte of the page, a char of a file name, a code point of a source.
template <typename C>
constexpr C AsciiUpper(C c) {
  return (c >= 'a' && c <= 'z') ? static_cast<C>(c - 'a' + 'A') : c;
}

// A to Z become a to z; every other code stays.
template <typename C>
constexpr C AsciiLower(C c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<C>(c - 'A' + 'a') : c;
}

// The bytes that the console writes as a move of its cursor, not as a glyph: backspace, line feed
// and carriage return. Everywhere else they are code page 437 glyphs (◘ ◙ ♪).
constexpr uint8_t kBackspaceByte = 8;
constexpr uint8_t kLineFeedByte = 10;
constexpr uint8_t kCarriageReturnByte = 13;

constexpr bool IsControlByte(uint8_t c) {
  return c == kBackspaceByte || c == kLineFeedByte || c == kCarriageReturnByte;
}

}  // namespace orv
