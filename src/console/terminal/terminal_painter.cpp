#include "console/terminal/terminal_painter.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string_view>

#include "console/terminal/size_notice.h"
#include "text/cp437.h"

namespace orv {

namespace {

// The character of the terminal's line-drawing set nearest to a glyph, or 0: only those of the
// VT100's set, which every terminal (and luit) that has one draws; arrows and blocks go out as
// ASCII, since terminals that name them in their line-drawing set often show something else.
// Its lines are single, so a double frame is drawn with single lines; curses itself puts ASCII in
// where the terminal has no such set. Each VT100 letter with the glyphs it stands for.
struct LineDrawingChar {
  char letter;
  std::u32string_view glyphs;
};
constexpr LineDrawingChar kLineDrawing[] = {
    {'q', U"─═"},   {'x', U"│║"},   {'l', U"┌╔╒╓"}, {'k', U"┐╗╕╖"}, {'m', U"└╚╘╙"},
    {'j', U"┘╝╛╜"}, {'w', U"┬╦╤╥"}, {'v', U"┴╩╧╨"}, {'t', U"├╠╞╟"}, {'u', U"┤╣╡╢"},
    {'n', U"┼╬╪╫"}, {'a', U"░▒▓"},  {'~', U"·∙•"},  {'f', U"°"},    {'g', U"±"},
    {'y', U"≤"},    {'z', U"≥"},    {'{', U"π"},    {'}', U"£"},    {'`', U"♦"},
};

chtype LineDrawing(char32_t cp) {
  for (const LineDrawingChar& c : kLineDrawing) {
    if (c.glyphs.find(cp) != std::u32string_view::npos) return NCURSES_ACS(c.letter);
  }
  return 0;
}

// Whether the locale has a character for `wc`.
bool LocaleShows(wchar_t wc) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, wc, &state) != static_cast<std::size_t>(-1);
}

}  // namespace

void TerminalPainter::ChooseGlyphs(bool utf8) {
  for (int b = 0; b < 256; ++b) {
    Glyph& g = glyphs_[static_cast<std::size_t>(b)];
    const char32_t cp = kCp437Glyph[static_cast<std::size_t>(b)];
    g = {};
    if (utf8 || LocaleShows(static_cast<wchar_t>(cp))) {
      g.wide = static_cast<wchar_t>(cp);
    } else if (const chtype acs = LineDrawing(cp)) {
      g.acs = acs;
    } else {
      g.wide = static_cast<wchar_t>(kCp437Ascii[static_cast<std::size_t>(b)]);
    }
  }
}

void TerminalPainter::Start(ColorMode colorMode, bool canHideCursor, bool utf8) {
  colorMode_ = colorMode;
  canHideCursor_ = canHideCursor;
  ChooseGlyphs(utf8);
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
  // Every byte goes out as its glyph, control bytes included; never as the byte itself. Writing
  // the bottom right cell reports an error (the cursor cannot move past it); the cell is written
  // all the same.
  const Glyph& g = glyphs_[ch];
  if (g.acs != 0) {
    mvwaddch(stdscr, y - 1, x - 1, g.acs | look.attrs | static_cast<chtype>(COLOR_PAIR(look.pair)));
    return;
  }
  const wchar_t glyph[2] = {g.wide, L'\0'};
  cchar_t cell;
  setcchar(&cell, glyph, look.attrs, look.pair, nullptr);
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
