#include "text/ascii.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Only the 52 letters change case: the bytes either side of each range, the code page's own
// letters above 127 (ä, Ä, ñ, Ñ) and the code points past a byte stay as they are.
TEST(AsciiTest, OnlyTheAsciiLettersChangeCase) {
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<uint8_t>(c);
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    EXPECT_EQ(AsciiUpper(b), lower ? c - 32 : c) << c;
    EXPECT_EQ(AsciiLower(b), upper ? c + 32 : c) << c;
  }
  static_assert(AsciiUpper('a') == 'A' && AsciiUpper('z') == 'Z' && AsciiUpper('`') == '`' &&
                AsciiUpper('{') == '{');
  static_assert(AsciiLower('A') == 'a' && AsciiLower('Z') == 'z' && AsciiLower('@') == '@' &&
                AsciiLower('[') == '[');
  static_assert(AsciiLower(U'\u00C4') == U'\u00C4' && AsciiLower(U'Q') == U'q');
  static_assert(AsciiLower(static_cast<char>(0xC1)) == static_cast<char>(0xC1));
}

TEST(AsciiTest, TheConsolesControlBytesAreBackspaceLineFeedAndCarriageReturn) {
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(IsControlByte(static_cast<uint8_t>(c)), c == 8 || c == 10 || c == 13) << c;
}

}  // namespace
}  // namespace orv
