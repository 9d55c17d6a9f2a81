#include "console/terminal/terminal_painter.h"

#include <algorithm>

#include "console/terminal/size_notice.h"
#include "text/cp437.h"

namespace orv {

void TerminalPainter::Start(ColorMode colorMode, bool canHideCursor) {
  colorMode_ = colorMode;
  canHideCursor_ = canHideCursor;
  tooSmall_ = LINES < kScreenRows || COLS < kScreenCols;
  if (tooSmall_) DrawNotice();
}

void TerminalPainter::Attach(const Screen& screen) {
  screen_ = &screen;
  shownValid_ = false;
}

const TerminalPainter::Look& TerminalPainter::LookOf(uint8_t attr) {
  Look& look = looks_[attr];
  if (look.known) return look;
  look.known = true;
  CellStyle style = StyleOf(attr, colorMode_);
  if (colorMode_ != ColorMode::kNone) {
    short& pair = pairOf_[static_cast<std::size_t>(style.fg * 8 + style.bg)];
    if (pair == 0) {
      pair = nextPair_ < COLOR_PAIRS && init_pair(nextPair_, static_cast<short>(style.fg),
                                                  static_cast<short>(style.bg)) == OK
                 ? nextPair_++
                 : -1;
    }
    if (pair > 0) {
      look.pair = pair;
    } else {
      style = StyleOf(attr, ColorMode::kNone);  // out of colour pairs: the monochrome look
    }
  }
  look.attrs = (style.bold ? A_BOLD : A_NORMAL) | (style.reverse ? A_REVERSE : A_NORMAL);
  return look;
}

void TerminalPainter::DrawCell(int x, int y, uint8_t ch, uint8_t attr) {
  const Look& look = LookOf(attr);
  // Every byte goes out as its glyph, control bytes included; never as the byte itself.
  const wchar_t glyph[2] = {static_cast<wchar_t>(kCp437Glyph[ch]), L'\0'};
  cchar_t cell;
  setcchar(&cell, glyph, look.attrs, look.pair, nullptr);
  // Writing the bottom right cell reports an error (the cursor cannot move past it); the cell is
  // written all the same.
  mvwadd_wch(stdscr, y - 1, x - 1, &cell);
}

void TerminalPainter::Present() {
  if (!screen_ || tooSmall_) return;
  bool dirty = false;
  for (int i = 0; i < kPageCells; ++i) {
    const uint8_t ch = screen_->page[2 * i];
    const uint8_t attr = screen_->page[2 * i + 1];
    if (shownValid_ && shown_[2 * i] == ch && shown_[2 * i + 1] == attr) continue;
    DrawCell(i % kScreenCols + 1, i / kScreenCols + 1, ch, attr);
    shown_[2 * i] = ch;
    shown_[2 * i + 1] = attr;
    dirty = true;
  }
  shownValid_ = true;
  const int visible = screen_->cursorVisible ? 1 : 0;
  if (visible != cursorShown_) {
    curs_set(visible);
    cursorShown_ = visible;
    dirty = true;
  }
  if (visible && (screen_->cursorX != cursorX_ || screen_->cursorY != cursorY_)) dirty = true;
  if (!dirty) return;
  cursorX_ = std::clamp(screen_->cursorX, 1, kScreenCols);
  cursorY_ = std::clamp(screen_->cursorY, 1, kScreenRows);
  // A terminal that cannot hide its cursor gets it out of the way instead: into the page's
  // bottom right corner, where no design puts anything to read.
  const bool parked = !visible && !canHideCursor_;
  leaveok(stdscr, visible || parked ? FALSE : TRUE);
  if (parked) {
    wmove(stdscr, kScreenRows - 1, kScreenCols - 1);
  } else {
    wmove(stdscr, cursorY_ - 1, cursorX_ - 1);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalPainter::DrawNotice() {
  werase(stdscr);
  for (const NoticeRow& row : SizeNotice(COLS, LINES)) {
    mvwaddnstr(stdscr, row.y, row.x, row.text.c_str(), static_cast<int>(row.text.size()));
  }
  curs_set(0);
  cursorShown_ = 0;
  leaveok(stdscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

// curses has taken the new size by the time a resize is reported. In a larger terminal nothing
// but the page is drawn, at the top left.
void TerminalPainter::Repaint() {
  tooSmall_ = LINES < kScreenRows || COLS < kScreenCols;
  shownValid_ = false;
  cursorShown_ = -1;
  werase(stdscr);
  clearok(curscr, TRUE);
  if (tooSmall_) {
    DrawNotice();
  } else {
    Present();
  }
}

}  // namespace orv
