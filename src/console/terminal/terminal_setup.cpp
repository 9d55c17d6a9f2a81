#include "console/terminal/terminal_setup.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace orv::terminal_setup {

namespace {

constexpr int kEscDelayMs = 25;  // an Esc alone is known for one after this long

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// tputs hands the bytes of a capability (its padding worked out) to a function without context,
// so they are gathered through this, set only for the length of one ResetString.
std::string* tputsSink = nullptr;
int CollectByte(int c) {
  tputsSink->push_back(static_cast<char>(c));
  return c;
}

}  // namespace

bool LocaleNamed() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

bool SetUpLocale() {
  std::setlocale(LC_ALL, "");
  if (LocaleIsUtf8()) return true;
  if (!LocaleNamed()) {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      if (std::setlocale(LC_CTYPE, name) && LocaleIsUtf8()) return true;
    }
    std::setlocale(LC_CTYPE, "");
  }
  return false;
}

std::string_view Capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

// curses leaves memory behind when it finds no description, so the type is looked up on its own
// first. Drawing a page cell by cell needs a terminal that can place the cursor.
bool CanDrive(const std::string& term, int fd, std::string& error) {
  int found = 0;
  if (setupterm(term.c_str(), fd, &found) != OK) {
    error = "unknown terminal type \"" + term + "\" (check TERM)";
    return false;
  }
  const bool placesCursor = !Capability("cup").empty();
  TERMINAL* probe = cur_term;
  set_curterm(nullptr);
  del_curterm(probe);
  if (!placesCursor) error = "the terminal type \"" + term + "\" cannot place the cursor";
  return placesCursor;
}

void SetModes() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
}

ColorMode StartColors() {
  // NO_COLOR (set and not empty) asks every program for no colours: the look of a terminal
  // without them.
  if (const char* noColor = std::getenv("NO_COLOR"); noColor && *noColor) return ColorMode::kNone;
  // COLORS is known only once start_color has run.
  if (!has_colors() || start_color() != OK || COLORS < 8) return ColorMode::kNone;
  // Outside the page (a larger terminal, the size notice) the terminal keeps its own colours.
  use_default_colors();
  return COLORS >= 16 ? ColorMode::kSixteen : ColorMode::kEight;
}

bool CanHideCursor() { return !Capability("civis").empty(); }

// The cursor to the bottom left (where the shell goes on, on a terminal without an alternate
// screen), attributes off, the cursor shown, the keypad back in its normal mode, the alternate
// screen left.
std::string ResetString(bool mouseOn) {
  // The mouse reports curses asked for, in every form xterm-like terminals know, off again: a
  // terminal left reporting would type escape sequences at the shell's prompt on every click.
  std::string reset = mouseOn ? "\033[?1006l\033[?1002l\033[?1000l" : "";
  tputsSink = &reset;
  const std::string_view cup = Capability("cup");
  if (!cup.empty()) tputs(tiparm(std::string(cup).c_str(), LINES - 1, 0), 1, CollectByte);
  for (const char* cap : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) {
    const std::string_view s = Capability(cap);
    if (!s.empty()) tputs(std::string(s).c_str(), 1, CollectByte);
  }
  tputsSink = nullptr;
  return reset;
}

}  // namespace orv::terminal_setup
