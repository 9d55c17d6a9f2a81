// PC text attributes as a terminal can show them.
#pragma once

#include <array>
#include <cstdint>

namespace orv {

// What the terminal offers: no colours at all, the eight ANSI colours, or sixteen and more.
enum class ColorMode { kNone, kEight, kSixteen };

// How one attribute is drawn: curses colour numbers (unused without colours), bold, reverse.
struct CellStyle {
  int fg = 0;
  int bg = 0;
  bool bold = false;
  bool reverse = false;
  constexpr bool operator==(const CellStyle&) const = default;
};

// The PC numbers its colours blue = 1, red = 4; ANSI and curses the other way round. Bit 3 (the
// bright half of the palette) stays where it is.
constexpr int CursesColor(int pc) {
  return (pc & 8) | ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

// Perceived brightness of each PC colour (0..255), from the usual RGB values of the 16 colours.
constexpr int PcBrightness(int pc) {
  constexpr std::array<std::array<int, 3>, 16> kRgb = {{
      {0x00, 0x00, 0x00},
      {0x00, 0x00, 0xAA},
      {0x00, 0xAA, 0x00},
      {0x00, 0xAA, 0xAA},
      {0xAA, 0x00, 0x00},
      {0xAA, 0x00, 0xAA},
      {0xAA, 0x55, 0x00},
      {0xAA, 0xAA, 0xAA},
      {0x55, 0x55, 0x55},
      {0x55, 0x55, 0xFF},
      {0x55, 0xFF, 0x55},
      {0x55, 0xFF, 0xFF},
      {0xFF, 0x55, 0x55},
      {0xFF, 0x55, 0xFF},
      {0xFF, 0xFF, 0x55},
      {0xFF, 0xFF, 0xFF},
  }};
  const auto& c = kRgb[pc & 15];
  return (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000;
}

// Bits 0-3 foreground, 4-6 background; the blink bit (7) is not shown. With eight colours the
// bright foregrounds are the plain ones in bold; without colours, a background brighter than its
// foreground is shown in reverse video, so normal text (black on grey) and a highlight (green on
// black) still look different.
constexpr CellStyle StyleOf(uint8_t attr, ColorMode mode) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  switch (mode) {
    case ColorMode::kSixteen: return {CursesColor(fg), CursesColor(bg), false, false};
    case ColorMode::kEight: return {CursesColor(fg & 7), CursesColor(bg), (fg & 8) != 0, false};
    case ColorMode::kNone: break;
  }
  return {0, 0, (fg & 8) != 0, PcBrightness(bg) > PcBrightness(fg)};
}

}  // namespace orv
