// The codes a PC keyboard gives: plain keys give their character code, extended keys give character
// code 0 and a scan code.
#pragma once

#include <cstdint>

namespace orv {

// One key as the keyboard hands it over: a plain key has ch != 0; an extended key has ch == 0 and
// its scan code in `scan`.
struct KeyEvent {
  uint8_t ch = 0;
  uint8_t scan = 0;
  constexpr bool operator==(const KeyEvent&) const = default;
};

namespace key {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t Ctrl(char letter) { return static_cast<uint8_t>(letter & 0x1F); }

// A hotkey is typed in either case: a to z become A to Z, every other code stays.
constexpr uint8_t Upper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace key

namespace scan {

constexpr uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr uint8_t kF11 = 133;
constexpr uint8_t kF12 = 134;
constexpr uint8_t kShiftF1 = 84;  // ..93, then 135, 136
constexpr uint8_t kCtrlF1 = 94;   // ..103, then 137, 138
constexpr uint8_t kAltF1 = 104;   // ..113, then 139, 140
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
constexpr uint8_t kAltHome = 151;  // Alt+cursor keys: Alt adds 80 to the plain scan code
constexpr uint8_t kShiftTab = 15;

constexpr uint8_t F(int n) { return static_cast<uint8_t>(n <= 10 ? kF1 + n - 1 : kF11 + n - 11); }
constexpr uint8_t ShiftF(int n) {
  return static_cast<uint8_t>(n <= 10 ? kShiftF1 + n - 1 : 135 + n - 11);
}
constexpr uint8_t CtrlF(int n) {
  return static_cast<uint8_t>(n <= 10 ? kCtrlF1 + n - 1 : 137 + n - 11);
}
constexpr uint8_t AltF(int n) {
  return static_cast<uint8_t>(n <= 10 ? kAltF1 + n - 1 : 139 + n - 11);
}

// Alt with a letter, a digit or one of - = [ ] ; ' ` \ , . / ; 0 when the character has no Alt
// code.
constexpr uint8_t Alt(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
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

constexpr KeyEvent Plain(uint8_t ch) { return {ch, 0}; }
constexpr KeyEvent Extended(uint8_t scanCode) { return {0, scanCode}; }

}  // namespace orv
