/*
 * Colours, cursor and window are set through the console, while the page copies work on raw
 * memory, so restoring a page leaves those settings as they are.
 */
#include "console/screen.h"

#include <cstring>

namespace orv {

void NormalColors(Console& con) {
  con.TextColor(0);
  con.TextBackground(15);
}

void HighlightColors(Console& con) {
  con.TextColor(2);
  con.TextBackground(0);
}

void CursorOn(Console& con) { con.SetCursorVisible(true); }

void CursorOff(Console& con) { con.SetCursorVisible(false); }

void FullWindow(Console& con) { con.SetWindow(1, 1, kScreenCols, kScreenRows); }

// `screenPtr` must have 4002 readable bytes, 2000 cells x 2 + 2, outside `image`.
void SaveScreen(const uint8_t* screenPtr, ScreenImage& image) {
  std::memcpy(image.data(), screenPtr, image.size());
}

// Overwrites the two bytes past the last cell too, so `screenPtr` needs all 4002 writable.
void RestoreScreen(uint8_t* screenPtr, const ScreenImage& image) {
  std::memcpy(screenPtr, image.data(), image.size());
}

}  // namespace orv
