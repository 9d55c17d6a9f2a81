// Drawing the text page on the terminal through curses: how each attribute looks there, which
// cells the terminal shows already and where the cursor stands. Only the
// painter touches stdscr's contents, and it leaves stdscr refreshed: curses' key read refreshes a
// window that was changed since, which would show half-drawn screens.
#pragma once

#include <curses.h>

#include <array>
#include <cstdint>

#include "console/device.h"
#include "console/terminal/terminal_colors.h"

namespace orv {

class TerminalPainter {
 public:
  // Once curses runs: how the terminal shows colours, whether it can hide its cursor, and whether
  // the locale is UTF-8 (else each glyph is drawn as the locale has it, from the terminal's
  // line-drawing set, or as its nearest ASCII).
  void Start(ColorMode colorMode, bool canHideCursor, bool utf8 = true);
  // The screen to show; its page is drawn whole at the next present.
  void Attach(const Screen& screen);

  // Sends what changed on the page since the last present, and the cursor.
  void Present();
  // Draws everything afresh at the terminal's size now: after a resize, or when what the
  // terminal shows cannot be trusted (another program wrote over it). While the terminal is too
  // small for the page, the size notice instead.
  void Repaint();

  bool tooSmall() const { return tooSmall_; }

 private:
  // How one attribute is drawn, worked out the first time it is seen.
  struct Look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    bool known = false;
  };
  const Look& LookOf(uint8_t attr);
  // How each byte goes out: a character of the locale, or one of the line-drawing set.
  struct Glyph {
    wchar_t wide = L' ';
    chtype acs = 0;  // not 0: this, from the terminal's alternate character set
  };
  void ChooseGlyphs(bool utf8);
  void DrawCell(int x, int y, uint8_t ch, uint8_t attr);
  void DrawNotice();

  static constexpr int kPageCells = kScreenCols * kScreenRows;

  const Screen* screen_ = nullptr;
  ColorMode colorMode_ = ColorMode::kNone;
  bool canHideCursor_ = true;
  bool tooSmall_ = false;

  // Colour pairs are made as needed, so a terminal with few pairs still gets the ones the
  // program uses.
  std::array<Look, 256> looks_{};
  std::array<Glyph, 256> glyphs_{};
  std::array<short, 16 * 8> pairOf_{};  // by curses fg * 8 + bg; 0 none yet, -1 none to be had
  short nextPair_ = 1;

  // What the terminal shows now, to send only the cells that changed.
  std::array<uint8_t, 2 * kPageCells> shown_{};
  bool shownValid_ = false;
  int cursorShown_ = -1;  // -1: not known, so the next present sets it
  int cursorX_ = 0, cursorY_ = 0;
};

}  // namespace orv
