/*
 * Keeps a page of character and attribute pairs and moves a cursor through it inside a window.
 * Control bytes and last-column glyphs go through WriteAndWrap, which may call LineFeed, and that
 * scrolls once the cursor is on the window's bottom row. Keys come from the device, but ReadKey
 * splits an extended key in two, and either reader serves the held half first.
 */
#include "console/console.h"

#include <algorithm>
#include <cstdio>

namespace orv {

Console::Console(Device& device) : device_(device) {
  for (int i = 0; i < kTextPageBytes; i += 2) {
    screen_.page[i] = ' ';
    screen_.page[i + 1] = attr_;
  }
  // Attached after the fill, so the device is handed a page that is already blank.
  device_.Attach(screen_);
}

void Console::SetWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || x1 > x2 || x2 > kScreenCols || y1 < 1 || y1 > y2 || y2 > kScreenRows) return;
  winX1_ = x1;
  winY1_ = y1;
  winX2_ = x2;
  winY2_ = y2;
  screen_.cursorX = x1;
  screen_.cursorY = y1;
}

void Console::ClearWindow() {
  for (int y = winY1_; y <= winY2_; ++y) {
    for (int x = winX1_; x <= winX2_; ++x) {
      screen_.page[Screen::Offset(x, y)] = ' ';
      screen_.page[Screen::Offset(x, y) + 1] = attr_;
    }
  }
  screen_.cursorX = winX1_;
  screen_.cursorY = winY1_;
}

void Console::ClearToEndOfLine() {
  for (int x = screen_.cursorX; x <= winX2_; ++x) {
    screen_.page[Screen::Offset(x, screen_.cursorY)] = ' ';
    screen_.page[Screen::Offset(x, screen_.cursorY) + 1] = attr_;
  }
}

void Console::ScrollUp() {
  for (int y = winY1_; y < winY2_; ++y) {
    // Going top down, each row is read before it is overwritten; the factor 2 carries the
    // attributes along.
    std::copy_n(&screen_.page[Screen::Offset(winX1_, y + 1)], 2 * (winX2_ - winX1_ + 1),
                &screen_.page[Screen::Offset(winX1_, y)]);
  }
  for (int x = winX1_; x <= winX2_; ++x) {
    screen_.page[Screen::Offset(x, winY2_)] = ' ';
    screen_.page[Screen::Offset(x, winY2_) + 1] = attr_;
  }
}

void Console::LineFeed() {
  if (screen_.cursorY < winY2_) {
    ++screen_.cursorY;
  } else {
    ScrollUp();
  }
}

void Console::WriteAndWrap(uint8_t ch) {
  switch (ch) {
    case kBackspaceByte:
      if (screen_.cursorX > winX1_) --screen_.cursorX;
      return;
    case kLineFeedByte: LineFeed(); return;
    case kCarriageReturnByte: screen_.cursorX = winX1_; return;
    default: break;
  }
  const int at = Screen::Offset(screen_.cursorX, screen_.cursorY);
  screen_.page[at] = ch;
  screen_.page[at + 1] = attr_;
  // The wrap happens at once: in the full window, a glyph at column 80 of row 25 scrolls the page
  // and leaves the cursor at column 1 of row 25.
  if (++screen_.cursorX > winX2_) {
    screen_.cursorX = winX1_;
    LineFeed();
  }
}

void Console::WriteInt(long value, int width) {
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%ld", value);
  // For 42 in width 5, n is 2 and three spaces go first.
  for (int i = n; i < width; ++i) Write(' ');
  Write(std::string_view(digits, static_cast<std::size_t>(n)));
}

void Console::WriteLine() {
  screen_.cursorX = winX1_;
  LineFeed();
}

KeyEvent Console::ReadDeviceKey(const PointerReader* pointer) {
  device_.SetPointerReader(pointer);
  const KeyEvent k = device_.ReadKey();
  // Cleared so that the device keeps no pointer to the caller's reader after this read.
  device_.SetPointerReader(nullptr);
  return k;
}

KeyEvent Console::ReadKeyEvent(const PointerReader* pointer) {
  if (pendingScan_) {
    pendingScan_ = false;
    return Extended(pendingScanCode_);
  }
  return ReadDeviceKey(pointer);
}

uint8_t Console::ReadKey(const PointerReader* pointer) {
  if (pendingScan_) {
    pendingScan_ = false;
    return pendingScanCode_;
  }
  const KeyEvent k = ReadDeviceKey(pointer);
  if (k.ch == 0) {
    pendingScan_ = true;
    pendingScanCode_ = k.scan;
  }
  return k.ch;
}

}  // namespace orv
