#include "console/terminal/terminal_device.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.h"
#include "console/terminal/terminal_guard.h"
#include "text/cp437.h"

namespace orv {

namespace {

constexpr int kEscDelayMs = 25;                 // an Esc alone is known for one after this long
constexpr int64_t kPollIntervalNs = 2'000'000;  // how often a key poll really looks at the input
constexpr int64_t kFrameNs = 16'000'000;        // at most about 60 presents a second otherwise
// Polls that follow each other with no wait between them (a run at full speed, a few tens of
// nanoseconds apart) read the clock only once in this many: even a user-space clock read costs as
// much as a whole step of the machine. Any wait puts the next poll back on the clock.
constexpr int kPollsPerClockRead = 16;
constexpr int kPageCells = kScreenCols * kScreenRows;

// A clock read that stays in user space (the vDSO), cheap enough for every step of a run.
int64_t CoarseNowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The glyphs go out as UTF-8 whatever the user's locale says; many machines (CI among them) have
// no LANG at all.
bool SetUpLocale(std::string& error) {
  std::setlocale(LC_ALL, "");
  if (LocaleIsUtf8()) return true;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) && LocaleIsUtf8()) return true;
  }
  error = "no UTF-8 locale is available (try LANG=C.UTF-8)";
  return false;
}

// A terminfo string capability, or empty when the terminal has none.
std::string_view Capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

// Looks the terminal type up before curses takes the terminal over (curses leaves memory behind
// when it finds no description), and makes sure it can place the cursor, which drawing a page
// cell by cell needs.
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

// Sequences that terminals send for keys their terminfo entry does not always list: Home and End
// in their many forms, the cursor and function keys with Shift, Alt and Ctrl in xterm's form, and
// rxvt's Ctrl+arrows. Each is added only where the terminal's own entry leaves it free, under a
// code of our own that stands for the name given here.
struct FallbackKey {
  std::string sequence;
  std::string name;
};

std::vector<FallbackKey> FallbackKeys() {
  std::vector<FallbackKey> keys = {
      {"\x1b[1~", "KEY_HOME"},  {"\x1b[7~", "KEY_HOME"}, {"\x1b[H", "KEY_HOME"},
      {"\x1bOH", "KEY_HOME"},   {"\x1b[4~", "KEY_END"},  {"\x1b[8~", "KEY_END"},
      {"\x1b[F", "KEY_END"},    {"\x1bOF", "KEY_END"},   {"\x1bOc", "kRIT5"},
      {"\x1bOd", "kLFT5"},      {"\x1bOa", "kUP5"},      {"\x1bOb", "kDN5"},
      {"\x1b[2~", "KEY_IC"},    {"\x1b[3~", "KEY_DC"},   {"\x1b[5~", "KEY_PPAGE"},
      {"\x1b[6~", "KEY_NPAGE"}, {"\x1b[Z", "KEY_BTAB"},
  };
  struct Letter {
    char final;
    const char* plain;
    const char* stem;
  };
  constexpr std::array<Letter, 6> kLetters = {{{'A', "KEY_UP", "UP"},
                                               {'B', "KEY_DOWN", "DN"},
                                               {'C', "KEY_RIGHT", "RIT"},
                                               {'D', "KEY_LEFT", "LFT"},
                                               {'H', "KEY_HOME", "HOM"},
                                               {'F', "KEY_END", "END"}}};
  for (const Letter& l : kLetters) {
    keys.push_back({std::string("\x1b[") + l.final, l.plain});
    keys.push_back({std::string("\x1bO") + l.final, l.plain});
    for (char m = '2'; m <= '8'; ++m) {
      keys.push_back({std::string("\x1b[1;") + m + l.final, std::string("k") + l.stem + m});
    }
  }
  struct Tilde {
    const char* number;
    const char* stem;
  };
  constexpr std::array<Tilde, 4> kTildes = {{{"2", "IC"}, {"3", "DC"}, {"5", "PRV"}, {"6", "NXT"}}};
  for (const Tilde& t : kTildes) {
    for (char m = '2'; m <= '8'; ++m) {
      keys.push_back(
          {std::string("\x1b[") + t.number + ";" + m + "~", std::string("k") + t.stem + m});
    }
  }
  // F1..F12, plain and with Shift (F13..), Ctrl (F25..) and Alt (F49..).
  constexpr std::array<const char*, 12> kFunction = {"P",  "Q",  "R",  "S",  "15", "17",
                                                     "18", "19", "20", "21", "23", "24"};
  constexpr std::array<std::pair<char, int>, 3> kModifiers = {{{'2', 12}, {'5', 24}, {'3', 48}}};
  for (int n = 1; n <= 12; ++n) {
    const std::string code = kFunction[n - 1];
    const bool ss3 = n <= 4;
    keys.push_back(
        {(ss3 ? "\x1bO" : "\x1b[") + code + (ss3 ? "" : "~"), "KEY_F(" + std::to_string(n) + ")"});
    if (n <= 4)
      keys.push_back({"\x1b[" + std::to_string(10 + n) + "~", "KEY_F(" + std::to_string(n) + ")"});
    for (const auto& [m, offset] : kModifiers) {
      const std::string seq =
          ss3 ? "\x1b[1;" + std::string(1, m) + code : "\x1b[" + code + ";" + m + "~";
      keys.push_back({seq, "KEY_F(" + std::to_string(n + offset) + ")"});
    }
  }
  return keys;
}

// Codes of our own for the fallback keys, far above anything curses hands out itself.
constexpr int kFallbackBase = 0xF000;

}  // namespace

struct TerminalDevice::Impl {
  TerminalOptions options;
  FILE* in = nullptr;
  FILE* out = nullptr;
  bool ownFiles = false;
  SCREEN* sp = nullptr;
  bool open = false;

  const Screen* screen = nullptr;
  ColorMode colorMode = ColorMode::kNone;

  // How each attribute is drawn, worked out the first time it is seen; colour pairs are made as
  // needed, so a terminal with few pairs still gets the ones the program uses.
  struct Look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    bool known = false;
  };
  std::array<Look, 256> looks{};
  std::array<short, 16 * 8> pairOf{};  // by curses fg * 8 + bg; 0 none yet, -1 none to be had
  short nextPair = 1;

  // What the terminal shows now, to send only the cells that changed.
  std::array<uint8_t, 2 * kPageCells> shown{};
  bool shownValid = false;
  int cursorShown = -1;  // -1: not known, so the next present sets it
  int cursorX = 0, cursorY = 0;

  bool tooSmall = false;
  std::vector<std::string> fallbackNames;
  std::deque<KeyEvent> keys;
  int64_t lastPoll = 0;
  int pollsUntilClock = 0;  // the next poll reads the clock when this runs out
  int64_t lastPresent = 0;
  bool soundOn = false;

  bool Start(std::string& error);
  void Stop();
  void SetUpColors();
  void SetUpFallbackKeys();
  std::string ResetString() const;

  const Look& LookOf(uint8_t attr);
  void DrawCell(int x, int y, uint8_t ch, uint8_t attr);
  void Present();
  void PresentIfDue(int64_t now);
  void DrawNotice();
  void OnResize();

  std::string NameOf(wint_t code) const;
  void Gather(bool wait);
  [[noreturn]] void LostTerminal();
};

bool TerminalDevice::Impl::Start(std::string& error) {
  std::string term = options.term;
  if (term.empty()) {
    const char* env = std::getenv("TERM");
    term = env ? env : "";
  }
  if (term.empty()) {
    error = "TERM is not set, so the kind of terminal is unknown";
    return false;
  }
  if (options.inFd == 0 && options.outFd == 1) {
    in = stdin;
    out = stdout;
  } else {
    in = fdopen(dup(options.inFd), "r");
    out = fdopen(dup(options.outFd), "w");
    ownFiles = true;
    if (!in || !out) {
      error = std::string("cannot use the terminal: ") + std::strerror(errno);
      return false;
    }
  }
  if (!CanDrive(term, options.outFd, error)) return false;
  if (options.guardProcess) terminal_guard::Install(options.inFd, options.outFd);
  use_tioctl(TRUE);  // the size the terminal reports wins over stale LINES and COLUMNS
  sp = newterm(term.c_str(), out, in);
  if (!sp) {
    error = "cannot take over the terminal (TERM=" + term + ")";
    terminal_guard::Disarm();
    return false;
  }
  set_term(sp);
  open = true;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  SetUpColors();
  SetUpFallbackKeys();
  if (options.guardProcess) terminal_guard::SetResetString(ResetString());
  tooSmall = LINES < kScreenRows || COLS < kScreenCols;
  if (tooSmall) DrawNotice();
  return true;
}

void TerminalDevice::Impl::Stop() {
  if (!open) return;
  open = false;
  terminal_guard::Disarm();
  curs_set(1);
  endwin();
  delscreen(sp);
  sp = nullptr;
  if (ownFiles) {
    std::fclose(in);
    std::fclose(out);
  }
  in = out = nullptr;
}

void TerminalDevice::Impl::SetUpColors() {
  // COLORS is known only once start_color has run.
  if (!has_colors() || start_color() != OK || COLORS < 8) return;
  // Outside the page (a larger terminal, the size notice) the terminal keeps its own colours.
  use_default_colors();
  colorMode = COLORS >= 16 ? ColorMode::kSixteen : ColorMode::kEight;
}

void TerminalDevice::Impl::SetUpFallbackKeys() {
  for (FallbackKey& k : FallbackKeys()) {
    if (key_defined(k.sequence.c_str()) != 0)
      continue;  // the terminal's entry has it, or a longer one
    const int code = kFallbackBase + static_cast<int>(fallbackNames.size());
    if (define_key(k.sequence.c_str(), code) == OK) fallbackNames.push_back(std::move(k.name));
  }
}

namespace {
// tputs hands the bytes of a capability (its padding worked out) to a function without context,
// so they are gathered through this, set only for the length of one ResetString.
std::string* tputsSink = nullptr;
int CollectByte(int c) {
  tputsSink->push_back(static_cast<char>(c));
  return c;
}
}  // namespace

// What endwin would send, for a signal handler that cannot call it: the cursor to the bottom left
// (where the shell goes on, on a terminal without an alternate screen), attributes off, the cursor
// shown, the keypad back in its normal mode, the alternate screen left.
std::string TerminalDevice::Impl::ResetString() const {
  std::string reset;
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

const TerminalDevice::Impl::Look& TerminalDevice::Impl::LookOf(uint8_t attr) {
  Look& look = looks[attr];
  if (look.known) return look;
  look.known = true;
  CellStyle style = StyleOf(attr, colorMode);
  if (colorMode != ColorMode::kNone) {
    short& pair = pairOf[static_cast<std::size_t>(style.fg * 8 + style.bg)];
    if (pair == 0) {
      pair = nextPair < COLOR_PAIRS && init_pair(nextPair, static_cast<short>(style.fg),
                                                 static_cast<short>(style.bg)) == OK
                 ? nextPair++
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

void TerminalDevice::Impl::DrawCell(int x, int y, uint8_t ch, uint8_t attr) {
  const Look& look = LookOf(attr);
  // Every byte goes out as its glyph, control bytes included; never as the byte itself.
  const wchar_t glyph[2] = {static_cast<wchar_t>(kCp437Glyph[ch]), L'\0'};
  cchar_t cell;
  setcchar(&cell, glyph, look.attrs, look.pair, nullptr);
  // Writing the bottom right cell reports an error (the cursor cannot move past it); the cell is
  // written all the same.
  mvwadd_wch(stdscr, y - 1, x - 1, &cell);
}

// Only this touches stdscr, and it leaves it refreshed: curses' key read refreshes a window that
// was changed since, which would show half-drawn screens.
void TerminalDevice::Impl::Present() {
  lastPresent = CoarseNowNs();
  if (!screen || tooSmall) return;
  bool dirty = false;
  for (int i = 0; i < kPageCells; ++i) {
    const uint8_t ch = screen->page[2 * i];
    const uint8_t attr = screen->page[2 * i + 1];
    if (shownValid && shown[2 * i] == ch && shown[2 * i + 1] == attr) continue;
    DrawCell(i % kScreenCols + 1, i / kScreenCols + 1, ch, attr);
    shown[2 * i] = ch;
    shown[2 * i + 1] = attr;
    dirty = true;
  }
  shownValid = true;
  const int visible = screen->cursorVisible ? 1 : 0;
  if (visible != cursorShown) {
    curs_set(visible);
    cursorShown = visible;
    dirty = true;
  }
  if (visible && (screen->cursorX != cursorX || screen->cursorY != cursorY)) dirty = true;
  if (!dirty) return;
  cursorX = std::clamp(screen->cursorX, 1, kScreenCols);
  cursorY = std::clamp(screen->cursorY, 1, kScreenRows);
  leaveok(stdscr, visible ? FALSE : TRUE);
  wmove(stdscr, cursorY - 1, cursorX - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalDevice::Impl::PresentIfDue(int64_t now) {
  if (now - lastPresent >= kFrameNs) Present();
}

// Each sentence word-wrapped to the width there is, and centred.
void TerminalDevice::Impl::DrawNotice() {
  const std::array<std::string, 2> sentences = {
      "Orvelta needs a terminal of at least " + std::to_string(kScreenCols) + "x" +
          std::to_string(kScreenRows) + " characters.",
      "This one is " + std::to_string(COLS) + "x" + std::to_string(LINES) +
          ": please make it larger.",
  };
  const std::size_t width = static_cast<std::size_t>(std::max(COLS, 1));
  std::vector<std::string> rows;
  for (const std::string& text : sentences) {
    std::string row;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      const std::string word = text.substr(at, end - at);
      at = end + 1;
      if (!row.empty() && row.size() + 1 + word.size() > width) {
        rows.push_back(row);
        row.clear();
      }
      row += (row.empty() ? "" : " ") + word;
    }
    rows.push_back(row);
  }
  werase(stdscr);
  const int top = std::max(0, (LINES - static_cast<int>(rows.size())) / 2);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int left = std::max(0, (COLS - static_cast<int>(rows[i].size())) / 2);
    mvwaddnstr(stdscr, top + static_cast<int>(i), left, rows[i].c_str(), COLS);
  }
  curs_set(0);
  cursorShown = 0;
  leaveok(stdscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

// curses has taken the new size by the time it reports the resize. Everything is drawn afresh:
// the notice while the terminal is too small, the whole page once it is large enough, and in a
// larger terminal nothing but the page at the top left.
void TerminalDevice::Impl::OnResize() {
  tooSmall = LINES < kScreenRows || COLS < kScreenCols;
  if (options.guardProcess) terminal_guard::SetResetString(ResetString());
  shownValid = false;
  cursorShown = -1;
  werase(stdscr);
  clearok(curscr, TRUE);
  if (tooSmall) {
    DrawNotice();
  } else {
    Present();
  }
}

std::string TerminalDevice::Impl::NameOf(wint_t code) const {
  const auto fallback = static_cast<std::size_t>(static_cast<int>(code) - kFallbackBase);
  if (static_cast<int>(code) >= kFallbackBase && fallback < fallbackNames.size()) {
    return fallbackNames[fallback];
  }
  const char* name = keyname(static_cast<int>(code));
  return name ? name : "";
}

// Takes everything the terminal has to give, waiting for the first of it when `wait` is set.
void TerminalDevice::Impl::Gather(bool wait) {
  std::vector<TermInput> burst;
  bool resized = false;
  wtimeout(stdscr, wait ? -1 : 0);
  for (;;) {
    wint_t wch = 0;
    const int rc = wget_wch(stdscr, &wch);
    if (rc == ERR) break;
    wtimeout(stdscr, 0);
    if (rc == KEY_CODE_YES && wch == KEY_RESIZE) {
      OnResize();
      resized = true;
    } else if (rc == KEY_CODE_YES) {
      burst.push_back(TermInput::Key(NameOf(wch)));
    } else {
      burst.push_back(TermInput::Char(static_cast<char32_t>(wch)));
    }
  }
  if (wait && burst.empty() && !resized) {
    // A wait that ends with nothing: a signal came, or the terminal went away.
    pollfd p{fileno(in), POLLIN, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) LostTerminal();
  }
  // Nobody can see what a key would do while the notice hides the page.
  if (tooSmall) return;
  DecodeBurst(burst, keys);
}

void TerminalDevice::Impl::LostTerminal() {
  Stop();
  std::_Exit(1);
}

TerminalDevice::TerminalDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TerminalDevice::~TerminalDevice() { impl_->Stop(); }

std::unique_ptr<TerminalDevice> TerminalDevice::Open(std::string& error) {
  return Open(TerminalOptions{}, error);
}

std::unique_ptr<TerminalDevice> TerminalDevice::Open(const TerminalOptions& options,
                                                     std::string& error) {
  if (!SetUpLocale(error)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  if (!impl->Start(error)) {
    impl->Stop();
    if (impl->ownFiles) {
      if (impl->in) std::fclose(impl->in);
      if (impl->out) std::fclose(impl->out);
    }
    return nullptr;
  }
  return std::unique_ptr<TerminalDevice>(new TerminalDevice(std::move(impl)));
}

void TerminalDevice::Attach(const Screen& screen) {
  impl_->screen = &screen;
  impl_->shownValid = false;
}

KeyEvent TerminalDevice::ReadKey() {
  impl_->pollsUntilClock = 0;
  while (impl_->keys.empty()) {
    impl_->Present();
    impl_->Gather(true);
  }
  const KeyEvent k = impl_->keys.front();
  impl_->keys.pop_front();
  return k;
}

bool TerminalDevice::KeyWaiting() {
  if (!impl_->keys.empty()) return true;
  if (--impl_->pollsUntilClock > 0) return false;
  impl_->pollsUntilClock = kPollsPerClockRead;
  const int64_t now = CoarseNowNs();
  if (now - impl_->lastPoll < kPollIntervalNs) return false;
  impl_->lastPoll = now;
  impl_->Gather(false);
  impl_->PresentIfDue(now);
  return !impl_->keys.empty();
}

// A run at full speed takes this many steps between two polls: about a tenth of a millisecond of
// the machine's work, so that with the one clock read in kPollsPerClockRead polls the input is
// still looked at every couple of milliseconds.
long TerminalDevice::StepsPerPoll() { return 1L << 17; }

// The terminal has one sound: the bell, rung when the tone starts.
void TerminalDevice::Sound(int /*hz*/) {
  if (!impl_->soundOn) beep();
  impl_->soundOn = true;
}

void TerminalDevice::NoSound() { impl_->soundOn = false; }

void TerminalDevice::Delay(int ms) {
  impl_->pollsUntilClock = 0;
  if (ms <= 0) {
    impl_->PresentIfDue(CoarseNowNs());
    return;
  }
  impl_->Present();
  // Keys typed meanwhile wait in the terminal for the next read.
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += ms / 1000;
  until.tv_nsec += static_cast<long>(ms % 1000) * 1'000'000;
  if (until.tv_nsec >= 1'000'000'000) {
    until.tv_nsec -= 1'000'000'000;
    ++until.tv_sec;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

int TerminalDevice::VideoMode() {
  return impl_->colorMode == ColorMode::kNone ? kMonoTextMode : kColorTextMode;
}

void TerminalDevice::Present() { impl_->Present(); }

void TerminalDevice::Exit(int code) {
  impl_->Present();
  impl_->Stop();
  std::fflush(stdout);
  std::exit(code);
}

ColorMode TerminalDevice::colorMode() const { return impl_->colorMode; }

void TerminalDevice::Restore() { impl_->Stop(); }

}  // namespace orv
