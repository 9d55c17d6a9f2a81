#include "console/terminal/terminal_colors.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

struct StyleCase {
  uint8_t attr;
  ColorMode mode;
  CellStyle style;
};

TEST(TerminalColorsTest, PcAttributesAsTheTerminalShowsThem) {
  const StyleCase cases[] = {
      // Sixteen colours: blue and red trade places, the bright half stays bright.
      {0x70, ColorMode::kSixteen, {0, 7, false, false}},
      {0x02, ColorMode::kSixteen, {2, 0, false, false}},
      {0x14, ColorMode::kSixteen, {1, 4, false, false}},
      {0x6E, ColorMode::kSixteen, {11, 3, false, false}},
      {0xF9, ColorMode::kSixteen, {12, 7, false, false}},  // blink is not shown
      // Eight colours: the bright foregrounds in bold.
      {0x0E, ColorMode::kEight, {3, 0, true, false}},
      {0x70, ColorMode::kEight, {0, 7, false, false}},
      // None: reverse video where the background is the brighter one.
      {0x70, ColorMode::kNone, {0, 0, false, true}},
      {0x02, ColorMode::kNone, {0, 0, false, false}},
      {0x07, ColorMode::kNone, {0, 0, false, false}},
      {0x1F, ColorMode::kNone, {0, 0, true, false}},
      {0x78, ColorMode::kNone, {0, 0, true, true}},  // dark grey on light grey
  };
  for (const StyleCase& c : cases) {
    EXPECT_EQ(StyleOf(c.attr, c.mode), c.style)
        << "attribute " << int{c.attr} << " mode " << int(c.mode);
  }
}

}  // namespace
}  // namespace orv
