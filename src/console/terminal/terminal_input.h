// Reading the terminal: curses taught the key map's sequences, and everything there is to read
// taken at once, the function keys curses recognised already turned into PC keys and the text
// decoded by the locale's character set (UTF-8, or another such as ISO-8859-1), a byte that is no
// character of it a character no reader takes.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/pc_keys.h"
#include "console/terminal/key_decoder.h"

namespace orv {

class TerminalInput {
 public:
  // What one read gave.
  struct Burst {
    std::vector<TermInput> inputs;
    bool resized = false;  // the terminal changed size
    bool repaint = false;  // the user asked for the screen to be drawn afresh (Ctrl-L)
    bool lost = false;     // the terminal went away
  };

  // Once curses runs on the terminal read from `fd`: every sequence of the key map that the
  // terminal's own entry lacks is taught to curses under a code of ours, and every one curses
  // knows, from either, is decoded by the key map. `utf8`: the locale's character set is UTF-8;
  // otherwise the text is decoded by the locale's own.
  void Start(int fd, bool utf8);
  // Asks the terminal to report the mouse: a press of the first button and the wheel, each at
  // once (no waiting to tell a click from a double click). False when the terminal cannot.
  bool StartMouse();

  // Takes everything the terminal has to give, waiting for the first of it when `wait` is set.
  Burst Read(bool wait);

 private:
  KeyEvent KeyOf(int code) const;
  // The mouse's report curses has just announced, as a click or a wheel notch on its cell; none
  // for anything else (a release, another button, a cell off the page).
  static std::optional<KeyEvent> PointerOfMouse();
  // The text read so far as characters onto the burst; with `keepUnfinished`, a character still
  // missing its last bytes stays for the next read.
  void DecodeText(Burst& burst, bool keepUnfinished);

  int fd_ = -1;
  bool utf8_ = true;
  std::string text_;                             // bytes of text read and not decoded yet
  std::unordered_map<int, KeyEvent> keyOfCode_;  // the key map's sequences by curses' code
};

}  // namespace orv
