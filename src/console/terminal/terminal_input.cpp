#include "console/terminal/terminal_input.h"

#include <curses.h>
#include <poll.h>

#include <algorithm>
#include <cwchar>

#include "console/device.h"
#include "console/terminal/key_map.h"
#include "text/cp437.h"

namespace orv {

namespace {

// Codes of our own for the sequences curses learns from us, far above anything it hands out.
constexpr int kOwnCodeBase = 0xF000;
// Ctrl-L: curses programs draw the whole screen afresh for it.
constexpr char32_t kRepaintKey = 0x0C;

// The first bytes of a UTF-8 character, the rest of which is still to come.
bool Unfinished(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  if (lead >= 0xC0 && lead < 0xF8) length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (bytes.size() >= length) return false;
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

// The character at the start of `bytes` in the locale's character set (its code point: wchar_t is
// Unicode in the C library), or none when its last bytes have not come yet. U+FFFD, as in UTF-8,
// for a byte that begins no character of the set.
std::optional<Utf8Step> DecodeInLocale(std::string_view bytes) {
  std::mbstate_t state{};
  wchar_t wc = 0;
  const std::size_t n = std::mbrtowc(&wc, bytes.data(), bytes.size(), &state);
  if (n == static_cast<std::size_t>(-2)) return std::nullopt;
  if (n == static_cast<std::size_t>(-1)) return Utf8Step{0xFFFD, 1};
  return Utf8Step{static_cast<char32_t>(wc), std::max<std::size_t>(n, 1)};  // 0: a NUL byte
}

}  // namespace

void TerminalInput::Start(int fd, bool utf8) {
  fd_ = fd;
  utf8_ = utf8;
  int next = kOwnCodeBase;
  for (const KeySequence& s : KnownSequences()) {
    const int code = key_defined(s.text.c_str());
    if (code > 0) {
      keyOfCode_.emplace(code, s.key);  // the terminal's entry has it: the table says what it is
    } else if (code == 0 && define_key(s.text.c_str(), next) == OK) {
      keyOfCode_.emplace(next++, s.key);
    }
    // Otherwise the entry has a longer sequence that begins with this one: it stays the entry's.
  }
}

bool TerminalInput::StartMouse() {
  mouseinterval(0);
  const mmask_t wanted = BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED;
  return mousemask(wanted, nullptr) != 0;
}

std::optional<KeyEvent> TerminalInput::PointerOfMouse() {
  MEVENT event{};
  if (getmouse(&event) != OK) return std::nullopt;
  // The page is drawn at the terminal's top left.
  const int x = event.x + 1;
  const int y = event.y + 1;
  if (x < 1 || x > kScreenCols || y < 1 || y > kScreenRows) return std::nullopt;
  if (event.bstate & BUTTON1_PRESSED) return PointerAt(Pointer::kClick, x, y);
  if (event.bstate & BUTTON4_PRESSED) return PointerAt(Pointer::kWheelUp, x, y);
  if (event.bstate & BUTTON5_PRESSED) return PointerAt(Pointer::kWheelDown, x, y);
  return std::nullopt;
}

KeyEvent TerminalInput::KeyOf(int code) const {
  if (const auto found = keyOfCode_.find(code); found != keyOfCode_.end()) return found->second;
  const char* name = keyname(code);
  return KeyFromName(name ? name : "");
}

// Everything waiting is read: the text byte by byte, decoded here, so a byte that is no character
// is one refused key and the reading goes on behind it (curses' own decoding would stop there and
// leave the rest of a paste unread).
TerminalInput::Burst TerminalInput::Read(bool wait) {
  Burst burst;
  bool gotAny = false;
  wtimeout(stdscr, wait ? -1 : 0);
  for (;;) {
    const int code = wgetch(stdscr);
    if (code == ERR) break;
    gotAny = true;
    wtimeout(stdscr, 0);
    if (code == KEY_RESIZE) {
      burst.resized = true;
    } else if (code == KEY_MOUSE) {
      DecodeText(burst, false);  // what came before the click goes before it
      if (const auto pointer = PointerOfMouse()) burst.inputs.push_back(TermInput::Key(*pointer));
    } else if (code > 0xFF) {
      DecodeText(burst, false);  // what came before the key goes before it
      burst.inputs.push_back(TermInput::Key(KeyOf(code)));
    } else {
      text_.push_back(static_cast<char>(code));
    }
  }
  // A character whose last bytes have not come yet waits for them.
  DecodeText(burst, true);
  if (wait && !gotAny) {
    // A wait that ends with nothing: a signal came, or the terminal went away.
    pollfd p{fd_, POLLIN, 0};
    burst.lost = poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
  }
  return burst;
}

void TerminalInput::DecodeText(Burst& burst, bool keepUnfinished) {
  std::size_t i = 0;
  while (i < text_.size()) {
    const std::string_view rest = std::string_view(text_).substr(i);
    // U+FFFD for a byte that is no character: a character no code page has, so a refused key.
    Utf8Step step{0xFFFD, 1};
    if (utf8_) {
      if (keepUnfinished && Unfinished(rest)) break;
      step = DecodeUtf8(rest);
    } else if (const auto decoded = DecodeInLocale(rest)) {
      step = *decoded;
    } else if (keepUnfinished) {
      break;
    }
    burst.inputs.push_back(TermInput::Char(step.cp));
    if (step.cp == kRepaintKey) burst.repaint = true;
    i += step.length;
  }
  text_.erase(0, i);
}

}  // namespace orv
