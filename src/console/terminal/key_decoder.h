// Terminal input to PC keys. curses reads the terminal and recognises the function keys it knows
// (from the terminal's entry and from the key map, which also says what each stands for); what is
// left is turned here into the character and scan codes a PC keyboard gives, so the rest of the
// program never learns it is not on a PC. What stays here is rules rather than lists: a
// character's code, and what an Esc means by what arrived with it.
#pragma once

#include <deque>
#include <span>

#include "console/pc_keys.h"

namespace orv {

// One thing the terminal gave: a character (already decoded from UTF-8), or a function key that
// curses recognised, already turned into its PC key.
struct TermInput {
  bool isKey = false;
  char32_t ch = 0;
  KeyEvent key;

  static TermInput Char(char32_t c) { return {false, c, {}}; }
  static TermInput Key(KeyEvent k) { return {true, 0, k}; }
};

// The key that one character stands for: CP437 for letters beyond ASCII, the PC's control codes
// for Enter, Tab, Backspace and Ctrl+letter; KeyEvent{0, 0} for a character CP437 lacks.
KeyEvent KeyFromChar(char32_t ch);

// Turns a burst of input (everything that was there to read at once) into keys, appended to
// `out`. An Esc that arrives with a letter, a digit or another key with a PC Alt code right behind
// it is Alt+that key; an Esc with nothing (or a function key) behind it is the Esc key; an escape
// sequence curses did not recognise is swallowed whole and becomes one KeyEvent{0, 0}; a report of
// the mouse that curses did not take, in either form and well formed or not, is swallowed whole
// and becomes nothing.
void DecodeBurst(std::span<const TermInput> burst, std::deque<KeyEvent>& out);

}  // namespace orv
