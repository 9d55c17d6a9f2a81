// A set of 8-bit codes, one bit per code (32 bytes). It serves as a character set (the alphabet,
// the symbols that may be typed) and as the accept set of a key read, where plain keys are tested
// by their character code and extended keys by their scan code.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace orv {

class CharSet {
 public:
  constexpr CharSet() = default;
  constexpr CharSet(std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes) Add(c);
  }
  // Every byte of a text.
  static constexpr CharSet Of(std::string_view chars) {
    CharSet s;
    for (char c : chars) s.Add(static_cast<uint8_t>(c));
    return s;
  }
  // The codes first..last inclusive.
  static constexpr CharSet Range(uint8_t first, uint8_t last) {
    CharSet s;
    for (int c = first; c <= last; ++c) s.Add(static_cast<uint8_t>(c));
    return s;
  }

  constexpr bool Has(uint8_t c) const { return (words_[c >> 6] >> (c & 63)) & 1U; }
  constexpr void Add(uint8_t c) { words_[c >> 6] |= uint64_t{1} << (c & 63); }
  constexpr void Remove(uint8_t c) { words_[c >> 6] &= ~(uint64_t{1} << (c & 63)); }
  constexpr void Clear() { words_ = {}; }
  constexpr bool Empty() const { return (words_[0] | words_[1] | words_[2] | words_[3]) == 0; }

  constexpr CharSet operator|(const CharSet& o) const {
    CharSet s;
    for (int i = 0; i < 4; ++i) s.words_[i] = words_[i] | o.words_[i];
    return s;
  }
  constexpr bool operator==(const CharSet&) const = default;

 private:
  std::array<uint64_t, 4> words_{};
};

using KeySet = CharSet;

}  // namespace orv
