#include "console/terminal/terminal_input.h"

#include <curses.h>
#include <poll.h>

#include "console/terminal/key_map.h"

namespace orv {

namespace {

// Codes of our own for the sequences curses learns from us, far above anything it hands out.
constexpr int kOwnCodeBase = 0xF000;
// Ctrl-L: curses programs draw the whole screen afresh for it.
constexpr char32_t kRepaintKey = 0x0C;

}  // namespace

void TerminalInput::Start(int fd) {
  fd_ = fd;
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

KeyEvent TerminalInput::KeyOf(int code) const {
  if (const auto found = keyOfCode_.find(code); found != keyOfCode_.end()) return found->second;
  const char* name = keyname(code);
  return KeyFromName(name ? name : "");
}

TerminalInput::Burst TerminalInput::Read(bool wait) {
  Burst burst;
  wtimeout(stdscr, wait ? -1 : 0);
  for (;;) {
    wint_t wch = 0;
    const int rc = wget_wch(stdscr, &wch);
    if (rc == ERR) break;
    wtimeout(stdscr, 0);
    if (rc == KEY_CODE_YES && wch == KEY_RESIZE) {
      burst.resized = true;
    } else if (rc == KEY_CODE_YES) {
      burst.inputs.push_back(TermInput::Key(KeyOf(static_cast<int>(wch))));
    } else {
      burst.inputs.push_back(TermInput::Char(static_cast<char32_t>(wch)));
      if (wch == kRepaintKey) burst.repaint = true;
    }
  }
  if (wait && burst.inputs.empty() && !burst.resized) {
    // A wait that ends with nothing: a signal came, or the terminal went away.
    pollfd p{fd_, POLLIN, 0};
    burst.lost = poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
  }
  return burst;
}

}  // namespace orv
