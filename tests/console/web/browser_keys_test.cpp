// Browser key events to PC keys: every key the program's readers use gives the code the terminal
// gives for it, and the keys the browser keeps stay the browser's.
#include "console/web/browser_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

using namespace browser_mod;

struct Case {
  const char* key;
  const char* code;
  unsigned modifiers;
  KeyEvent expected;
};

std::string Describe(const Case& c) {
  return std::string(c.key) + " / " + c.code + " mods " + std::to_string(c.modifiers);
}

TEST(BrowserKeys, GiveThePcCodesOfTheTerminal) {
  const Case cases[] = {
      // The cursor keys, alone, with Shift (no code of its own), with Ctrl and with Alt.
      {"ArrowUp", "ArrowUp", 0, Extended(scan::kUp)},
      {"ArrowDown", "ArrowDown", kShift, Extended(scan::kDown)},
      {"ArrowLeft", "ArrowLeft", 0, Extended(scan::kLeft)},
      {"ArrowRight", "ArrowRight", 0, Extended(scan::kRight)},
      {"ArrowLeft", "ArrowLeft", kCtrl, Extended(scan::kCtrlLeft)},
      {"ArrowRight", "ArrowRight", kCtrl, Extended(scan::kCtrlRight)},
      {"ArrowUp", "ArrowUp", kAlt, Extended(scan::kAltUp)},
      {"Home", "Home", 0, Extended(scan::kHome)},
      {"Home", "Numpad7", kCtrl, Extended(scan::kCtrlHome)},
      {"End", "End", 0, Extended(scan::kEnd)},
      {"End", "End", kCtrl, Extended(scan::kCtrlEnd)},
      {"PageUp", "PageUp", 0, Extended(scan::kPgUp)},
      {"PageDown", "PageDown", 0, Extended(scan::kPgDn)},
      {"PageDown", "PageDown", kAlt, Extended(scan::kAltPgDn)},
      {"Insert", "Insert", kCtrl | kAlt, Extended(scan::kCtrlIns)},  // Ctrl wins over Alt
      {"Insert", "Insert", 0, Extended(scan::kIns)},
      {"Delete", "Delete", 0, Extended(scan::kDel)},
      {"Delete", "Delete", kCtrl, Extended(scan::kCtrlDel)},
      // Keys with a character code of their own.
      {"Enter", "Enter", 0, Plain(key::kEnter)},
      {"Enter", "NumpadEnter", kShift, Plain(key::kEnter)},
      {"Escape", "Escape", 0, Plain(key::kEsc)},
      {"Backspace", "Backspace", 0, Plain(key::kBackspace)},
      {"Enter", "Enter", kAlt, Extended(scan::kAltEnter)},
      {"Escape", "Escape", kAlt, Extended(scan::kAltEsc)},
      {"Backspace", "Backspace", kAlt, Extended(scan::kAltBackspace)},
      {"Tab", "Tab", 0, Plain(key::kTab)},
      {"Tab", "Tab", kShift, Extended(scan::kShiftTab)},
      {" ", "Space", 0, Plain(' ')},
      // Function keys, with their Shift, Ctrl and Alt codes.
      {"F1", "F1", 0, Extended(scan::kF1)},
      {"F10", "F10", 0, Extended(scan::F(10))},
      {"F2", "F2", kShift, Extended(scan::ShiftF(2))},
      {"F3", "F3", kCtrl, Extended(scan::CtrlF(3))},
      {"F4", "F4", kAlt | kShift, Extended(scan::AltF(4))},
      // Letters with their case, digits, punctuation, the Latin-1 letters of code page 437.
      {"a", "KeyA", 0, Plain('a')},
      {"A", "KeyA", kShift, Plain('A')},
      {"7", "Digit7", 0, Plain('7')},
      {";", "Semicolon", 0, Plain(';')},
      {"'", "Quote", 0, Plain('\'')},
      {"ñ", "Semicolon", 0, Plain(0xA4)},
      {"Ñ", "Semicolon", kShift, Plain(0xA5)},
      {"é", "Digit2", 0, Plain(0x82)},
      {"Ç", "Backslash", kShift, Plain(0x80)},
      {"ß", "Minus", 0, Plain(0xE1)},
      // A character the code page lacks is a key no reader takes.
      {"€", "KeyE", kAltGraph, KeyEvent{0, 0}},
      // AltGr composes characters, on some systems with Ctrl and Alt reported too.
      {"@", "KeyQ", kAltGraph, Plain('@')},
      {"@", "Digit2", kCtrl | kAlt, Plain('@')},
      // Ctrl with a letter: the control codes the line edit field uses, by the layout's letter,
      // or by the key's place on a layout without Latin letters.
      {"q", "KeyQ", kCtrl, Plain(key::Ctrl('Q'))},
      {"t", "KeyT", kCtrl, Plain(key::Ctrl('T'))},
      {"й", "KeyQ", kCtrl, Plain(key::Ctrl('Q'))},
      {"[", "BracketLeft", kCtrl, Plain(0x1B)},
      {"1", "Digit1", kCtrl, KeyEvent{0, 0}},
      // Alt with a key: the scan code of the key's place on the keyboard.
      {"x", "KeyX", kAlt, Extended(scan::Alt('X'))},
      {"q", "KeyA", kAlt, Extended(scan::Alt('A'))},  // the A key of a French keyboard
      {"1", "Digit1", kAlt, Extended(scan::Alt('1'))},
      // A key the browser leaves unnamed, as WebKit does Shift+Tab: its code says which it was.
      {"Unidentified", "Tab", kShift, Extended(scan::kShiftTab)},
      {"", "Escape", 0, Plain(key::kEsc)},
      {"Unidentified", "NumpadEnter", 0, Plain(key::kEnter)},
      {"Unidentified", "ArrowLeft", kCtrl, Extended(scan::kCtrlLeft)},
      {"Unidentified", "F3", kCtrl, Extended(scan::CtrlF(3))},
  };
  for (const Case& c : cases) {
    const auto got = KeyFromBrowser(c.key, c.code, c.modifiers);
    ASSERT_TRUE(got.has_value()) << Describe(c);
    EXPECT_EQ(*got, c.expected) << Describe(c) << ": got " << int(got->ch) << "/" << int(got->scan);
  }
}

TEST(BrowserKeys, LeaveTheBrowserItsOwnKeys) {
  const Case cases[] = {
      {"Shift", "ShiftLeft", kShift, {}},
      {"Control", "ControlLeft", kCtrl, {}},
      {"Alt", "AltLeft", kAlt, {}},
      {"Dead", "BracketLeft", 0, {}},
      {"CapsLock", "CapsLock", 0, {}},
      {"Unidentified", "", 0, {}},
      {"Unidentified", "KeyA", 0, {}},  // a character key's code says nothing of its character
      {"Unidentified", "Tab", kCtrl, {}},
      {"Unidentified", "F11", 0, {}},
      {"F11", "F11", 0, {}},
      {"F12", "F12", 0, {}},
      {"Tab", "Tab", kCtrl, {}},
      {"PageDown", "PageDown", kCtrl, {}},
      {"PageUp", "PageUp", kCtrl | kShift, {}},
      {"I", "KeyI", kCtrl | kShift, {}},
      {"+", "Equal", kCtrl | kShift, {}},
      {"-", "Minus", kCtrl, {}},
      {"0", "Digit0", kCtrl, {}},
      {"c", "KeyC", kMeta, {}},
      {"ArrowLeft", "ArrowLeft", kMeta, {}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(KeyFromBrowser(c.key, c.code, c.modifiers).has_value()) << Describe(c);
  }
}

}  // namespace
}  // namespace orv
