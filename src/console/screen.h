// The few screen operations the program builds over the console: its two colour settings, the two
// cursor shapes, the positioned write, the whole-screen window and the whole-page copies.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace orv {

constexpr uint8_t kNormalAttr = 0x70;     // black on light grey
constexpr uint8_t kHighlightAttr = 0x02;  // green on black

// A copy of the first 4002 bytes of the text page: the 2000 cells, then two spare bytes.
constexpr std::size_t kScreenImageBytes = 4002;
using ScreenImage = std::array<uint8_t, kScreenImageBytes>;

// Byte offset of the character of cell (x, y) in the page or in a ScreenImage; its attribute
// follows it.
constexpr int CellOffset(int x, int y) { return Screen::Offset(x, y); }

void NormalColors(Console& con);
void HighlightColors(Console& con);
void CursorOn(Console& con);
void CursorOff(Console& con);
void FullWindow(Console& con);

// Writes `text` from (x, y) by the console's write rules (it is not cut at column 80), unless the
// position lies off the screen, in which case nothing happens and the cursor stays.
inline void WriteAt(Console& con, int16_t x, int16_t y, std::string_view text) {
  if (x <= 0 || y <= 0 || x >= 81 || y >= 26) return;
  con.GoTo(x, y);
  con.Write(text);
}

void SaveScreen(const uint8_t* screenPtr, ScreenImage& image);
void RestoreScreen(uint8_t* screenPtr, const ScreenImage& image);

}  // namespace orv
