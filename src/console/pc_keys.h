// The codes a PC keyboard gives: plain keys give their character code, extended keys give character
// code 0 and a scan code. Every device turns its own input into these (the terminal its escape
// sequences, a browser its key events), so the rest of the program only ever sees a PC keyboard.
#pragma once

#include <cstdint>

#include "text/ascii.h"

namespace orv {

// What the mouse did, for an event of the input that is not a key.
enum class Pointer : uint8_t {
  kNone,  // a key
  kClick,
  kWheelUp,
  kWheelDown,
};

// One key as the keyboard hands it over: a plain key has ch != 0; an extended key has ch == 0 and
// its scan code in `scan`. KeyEvent{0, 0} is a key with no PC code at all, which no reader accepts.
// The mouse's clicks and wheel notches come in the same stream, in order with the keys: `pointer`
// says which, and (x, y) is the cell under the pointer, from 1. The reader that takes one turns it
// into the keys the user would have pressed (console/pointer.h); no reader sees it as a key.
struct KeyEvent {
  uint8_t ch = 0;
  uint8_t scan = 0;
  Pointer pointer = Pointer::kNone;
  uint8_t x = 0;
  uint8_t y = 0;
  constexpr bool operator==(const KeyEvent&) const = default;
};

constexpr KeyEvent Plain(uint8_t ch) { return {ch, 0}; }
constexpr KeyEvent Extended(uint8_t scanCode) { return {0, scanCode}; }
constexpr KeyEvent PointerAt(Pointer what, int x, int y) {
  return {0, 0, what, static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
}

namespace key {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t Ctrl(char letter) { return static_cast<uint8_t>(letter & 0x1F); }

}  // namespace key

namespace scan {

constexpr uint8_t kAltEsc = 1;
constexpr uint8_t kAltBackspace = 14;
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kAltEnter = 28;

constexpr uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr uint8_t kF11 = 133;
constexpr uint8_t kF12 = 134;
constexpr uint8_t kShiftF1 = 84;  // Shift+F1..F10 are 84..93
constexpr uint8_t kShiftF11 = 135;
constexpr uint8_t kShiftF12 = 136;
constexpr uint8_t kCtrlF1 = 94;  // Ctrl+F1..F10 are 94..103
constexpr uint8_t kCtrlF11 = 137;
constexpr uint8_t kCtrlF12 = 138;
constexpr uint8_t kAltF1 = 104;  // Alt+F1..F10 are 104..113
constexpr uint8_t kAltF11 = 139;
constexpr uint8_t kAltF12 = 140;

constexpr uint8_t kHome = 71;
constexpr uint8_t kUp = 72;
constexpr uint8_t kPgUp = 73;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDown = 80;
constexpr uint8_t kPgDn = 81;
constexpr uint8_t kIns = 82;
constexpr uint8_t kDel = 83;

constexpr uint8_t kCtrlPrtSc = 114;
constexpr uint8_t kCtrlLeft = 115;
constexpr uint8_t kCtrlRight = 116;
constexpr uint8_t kCtrlEnd = 117;
constexpr uint8_t kCtrlPgDn = 118;
constexpr uint8_t kCtrlHome = 119;
constexpr uint8_t kCtrlPgUp = 132;
constexpr uint8_t kCtrlUp = 141;
constexpr uint8_t kCtrlDown = 145;
constexpr uint8_t kCtrlIns = 146;
constexpr uint8_t kCtrlDel = 147;
constexpr uint8_t kCtrlTab = 148;

// Alt with the cursor keys: 80 above the plain scan code.
constexpr uint8_t kAltHome = 151;
constexpr uint8_t kAltUp = 152;
constexpr uint8_t kAltPgUp = 153;
constexpr uint8_t kAltLeft = 155;
constexpr uint8_t kAltRight = 157;
constexpr uint8_t kAltEnd = 159;
constexpr uint8_t kAltDown = 160;
constexpr uint8_t kAltPgDn = 161;
constexpr uint8_t kAltIns = 162;
constexpr uint8_t kAltDel = 163;
constexpr uint8_t kAltTab = 165;

// F1..F12 alone and with each modifier: F11 and F12 came later and are numbered apart.
constexpr uint8_t F(int n) { return static_cast<uint8_t>(n <= 10 ? kF1 + n - 1 : kF11 + n - 11); }
constexpr uint8_t ShiftF(int n) {
  return static_cast<uint8_t>(n <= 10 ? kShiftF1 + n - 1 : kShiftF11 + n - 11);
}
constexpr uint8_t CtrlF(int n) {
  return static_cast<uint8_t>(n <= 10 ? kCtrlF1 + n - 1 : kCtrlF11 + n - 11);
}
constexpr uint8_t AltF(int n) {
  return static_cast<uint8_t>(n <= 10 ? kAltF1 + n - 1 : kAltF11 + n - 11);
}

// Alt with a letter, a digit or one of - = [ ] ; ' ` \ , . / ; 0 when the character has no Alt
// code.
constexpr uint8_t Alt(char c) {
  c = AsciiUpper(c);
  constexpr const char* kTop = "QWERTYUIOP";
  constexpr const char* kMiddle = "ASDFGHJKL";
  constexpr const char* kBottom = "ZXCVBNM";
  for (int i = 0; kTop[i]; ++i)
    if (kTop[i] == c) return static_cast<uint8_t>(16 + i);
  for (int i = 0; kMiddle[i]; ++i)
    if (kMiddle[i] == c) return static_cast<uint8_t>(30 + i);
  for (int i = 0; kBottom[i]; ++i)
    if (kBottom[i] == c) return static_cast<uint8_t>(44 + i);
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(120 + c - '1');
  switch (c) {
    case '0': return 129;
    case '-': return 130;
    case '=': return 131;
    case '[': return 26;
    case ']': return 27;
    case ';': return 39;
    case '\'': return 40;
    case '`': return 41;
    case '\\': return 43;
    case ',': return 51;
    case '.': return 52;
    case '/': return 53;
    default: return 0;
  }
}

}  // namespace scan

// The modifier keys held with a key, as bits. The xterm family of terminals counts them the same
// way: its modifier parameter is one more than these bits ("\033[1;5D" is Ctrl+Left).
namespace modifier {
constexpr uint8_t kNone = 0;
constexpr uint8_t kShift = 1;
constexpr uint8_t kAlt = 2;
constexpr uint8_t kCtrl = 4;
}  // namespace modifier

// A key that gives codes of its own with a modifier: what it gives alone, with Shift, with Ctrl
// and with Alt. A device that knows the key and the modifiers held asks With() for the PC's code.
struct PcKey {
  KeyEvent plain, shift, ctrl, alt;

  // The PC has no codes for two modifiers at once: Ctrl wins over Alt, and either over Shift.
  constexpr KeyEvent With(uint8_t modifiers) const {
    if (modifiers & modifier::kCtrl) return ctrl;
    if (modifiers & modifier::kAlt) return alt;
    if (modifiers & modifier::kShift) return shift;
    return plain;
  }
  constexpr bool operator==(const PcKey&) const = default;
};

namespace pc_key {

// A cursor key: Shift gives the plain code (the PC knows nothing of Shift with these).
constexpr PcKey Cursor(uint8_t plain, uint8_t ctrl, uint8_t alt) {
  return {Extended(plain), Extended(plain), Extended(ctrl), Extended(alt)};
}

constexpr PcKey kUp = Cursor(scan::kUp, scan::kCtrlUp, scan::kAltUp);
constexpr PcKey kDown = Cursor(scan::kDown, scan::kCtrlDown, scan::kAltDown);
constexpr PcKey kLeft = Cursor(scan::kLeft, scan::kCtrlLeft, scan::kAltLeft);
constexpr PcKey kRight = Cursor(scan::kRight, scan::kCtrlRight, scan::kAltRight);
constexpr PcKey kHome = Cursor(scan::kHome, scan::kCtrlHome, scan::kAltHome);
constexpr PcKey kEnd = Cursor(scan::kEnd, scan::kCtrlEnd, scan::kAltEnd);
constexpr PcKey kPgUp = Cursor(scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp);
constexpr PcKey kPgDn = Cursor(scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn);
constexpr PcKey kIns = Cursor(scan::kIns, scan::kCtrlIns, scan::kAltIns);
constexpr PcKey kDel = Cursor(scan::kDel, scan::kCtrlDel, scan::kAltDel);

constexpr PcKey kTab = {Plain(key::kTab), Extended(scan::kShiftTab), Extended(scan::kCtrlTab),
                        Extended(scan::kAltTab)};
// Esc, Backspace and Enter have a code of their own with Alt only; with Shift or Ctrl they give
// their plain code.
constexpr PcKey kEsc = {Plain(key::kEsc), Plain(key::kEsc), Plain(key::kEsc),
                        Extended(scan::kAltEsc)};
constexpr PcKey kBackspace = {Plain(key::kBackspace), Plain(key::kBackspace),
                              Plain(key::kBackspace), Extended(scan::kAltBackspace)};
constexpr PcKey kEnter = {Plain(key::kEnter), Plain(key::kEnter), Plain(key::kEnter),
                          Extended(scan::kAltEnter)};

// F1..F12.
constexpr PcKey F(int n) {
  return {Extended(scan::F(n)), Extended(scan::ShiftF(n)), Extended(scan::CtrlF(n)),
          Extended(scan::AltF(n))};
}

}  // namespace pc_key

}  // namespace orv
