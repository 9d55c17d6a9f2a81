// The text console: an 80 x 25 page of cells, an output window inside which writing, clearing and
// scrolling happen, a cursor and a current attribute. Plain logic over the page; the device shows
// the page and gives the keys, the speaker and the clock.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/device.h"
#include "text/ascii.h"

namespace orv {

class Console {
 public:
  explicit Console(Device& device);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Device& device() { return device_; }
  const Screen& screen() const { return screen_; }
  // The text page itself, for whole-page copies and for cell-by-cell access by layout.
  uint8_t* Page() { return screen_.page.data(); }

  // Output window, in absolute coordinates. An empty rectangle or one that leaves the screen is
  // ignored; otherwise the cursor goes to the window's top left cell.
  void SetWindow(int x1, int y1, int x2, int y2);
  void ClearWindow();
  void ClearToEndOfLine();
  // Window-relative; a cell outside the window is ignored.
  void GoTo(int x, int y) {
    const int ax = winX1_ + x - 1;
    const int ay = winY1_ + y - 1;
    if (x < 1 || y < 1 || ax > winX2_ || ay > winY2_) return;
    screen_.cursorX = ax;
    screen_.cursorY = ay;
  }
  int WhereX() const { return screen_.cursorX - winX1_ + 1; }
  int WhereY() const { return screen_.cursorY - winY1_ + 1; }

  void TextColor(int c) { attr_ = static_cast<uint8_t>((attr_ & 0x70) | (c & 0x0F)); }
  void TextBackground(int c) { attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((c & 7) << 4)); }
  uint8_t Attribute() const { return attr_; }

  // Inline for the common case, a glyph that leaves the cursor on its row: a run at full speed
  // writes a handful of single cells per step.
  void Write(uint8_t ch) {
    // Everything is read before the cell is written: a store to the page's bytes could alias any
    // of these fields, and would make the compiler read them again.
    const int x = screen_.cursorX;
    const int y = screen_.cursorY;
    const uint8_t attr = attr_;
    if (IsControlByte(ch) || x >= winX2_) {
      WriteAndWrap(ch);
      return;
    }
    screen_.cursorX = x + 1;
    uint8_t* cell = &screen_.page[Screen::Offset(x, y)];
    cell[0] = ch;
    cell[1] = attr;
  }
  void Write(std::string_view text) {
    for (char c : text) Write(static_cast<uint8_t>(c));
  }
  // Right-aligned in `width` columns; a longer number is written whole.
  void WriteInt(long value, int width = 0);
  void WriteLine();

  void SetCursorVisible(bool visible) { screen_.cursorVisible = visible; }

  // The keyboard as the console reads it: an extended key comes as two reads, 0 and then its scan
  // code, and a key counts as waiting between the two.
  bool KeyPressed() { return pendingScan_ || device_.KeyWaiting(); }
  // The next ReadKey gives the second half of an extended key, its scan code.
  bool ScanPending() const { return pendingScan_; }
  // `pointer` says what a click or a wheel notch means to this read (console/pointer.h); without
  // one they are dropped.
  uint8_t ReadKey(const PointerReader* pointer = nullptr);
  // The next key whole, for readers that take extended keys in one piece.
  KeyEvent ReadKeyEvent(const PointerReader* pointer = nullptr);

  void Sound(int hz) { device_.Sound(hz); }
  void NoSound() { device_.NoSound(); }
  void Delay(int ms) { device_.Delay(ms); }
  bool Suspend() { return device_.Suspend(); }

  struct Window {
    int x1, y1, x2, y2;
  };
  Window window() const { return {winX1_, winY1_, winX2_, winY2_}; }

 private:
  KeyEvent ReadDeviceKey(const PointerReader* pointer);
  // A control byte, or a glyph in the window's last column.
  void WriteAndWrap(uint8_t ch);
  void LineFeed();
  void ScrollUp();

  Device& device_;
  Screen screen_;
  int winX1_ = 1, winY1_ = 1, winX2_ = kScreenCols, winY2_ = kScreenRows;
  uint8_t attr_ = 0x07;
  bool pendingScan_ = false;
  uint8_t pendingScanCode_ = 0;
};

}  // namespace orv
