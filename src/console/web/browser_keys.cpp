#include "console/web/browser_keys.h"

#include <array>

#include "text/cp437.h"

namespace orv {

namespace {

using namespace browser_mod;

constexpr KeyEvent kNoCode{0, 0};

// The cursor keys by the browser's name, with the PC's scan codes plain, with Ctrl and with Alt.
// Shift gives no code of its own on a PC.
struct CursorKey {
  std::string_view name;
  uint8_t plain, ctrl, alt;
};
constexpr std::array<CursorKey, 10> kCursorKeys = {{
    {"ArrowUp", scan::kUp, scan::kCtrlUp, 152},
    {"ArrowDown", scan::kDown, scan::kCtrlDown, 160},
    {"ArrowLeft", scan::kLeft, scan::kCtrlLeft, 155},
    {"ArrowRight", scan::kRight, scan::kCtrlRight, 157},
    {"Home", scan::kHome, scan::kCtrlHome, scan::kAltHome},
    {"End", scan::kEnd, scan::kCtrlEnd, 159},
    {"PageUp", scan::kPgUp, scan::kCtrlPgUp, 153},
    {"PageDown", scan::kPgDn, scan::kCtrlPgDn, 161},
    {"Insert", scan::kIns, scan::kCtrlIns, 162},
    {"Delete", scan::kDel, scan::kCtrlDel, 163},
}};

// Keys with a character code of their own whatever the modifiers (Alt+Tab and Alt+Esc belong to
// the window manager before the page hears of them).
struct ControlKey {
  std::string_view name;
  uint8_t ch;
};
constexpr std::array<ControlKey, 3> kControlKeys = {{
    {"Enter", key::kEnter},
    {"Escape", key::kEsc},
    {"Backspace", key::kBackspace},
}};

// The character a physical key gives on a US keyboard, which is what the PC's Alt codes and its
// control codes are numbered by; 0 for any other key.
char UsCharOf(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key")) return code[3];
  if (code.size() == 6 && code.starts_with("Digit")) return code[5];
  struct Named {
    std::string_view code;
    char ch;
  };
  constexpr std::array<Named, 11> kPunctuation = {{
      {"Minus", '-'},
      {"Equal", '='},
      {"BracketLeft", '['},
      {"BracketRight", ']'},
      {"Semicolon", ';'},
      {"Quote", '\''},
      {"Backquote", '`'},
      {"Backslash", '\\'},
      {"Comma", ','},
      {"Period", '.'},
      {"Slash", '/'},
  }};
  for (const Named& n : kPunctuation) {
    if (n.code == code) return n.ch;
  }
  return 0;
}

// "F1" to "F12", or 0.
int FunctionKeyNumber(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

std::optional<KeyEvent> FunctionKey(int n, unsigned mods) {
  if (n >= 11) return std::nullopt;  // full screen and the developer tools
  if (mods & kAlt) return Extended(scan::AltF(n));
  if (mods & kCtrl) return Extended(scan::CtrlF(n));
  if (mods & kShift) return Extended(scan::ShiftF(n));
  return Extended(scan::F(n));
}

// Ctrl with a character key: the letters give 1 to 26 and a few punctuation keys the rest of the
// control codes, as on the PC. Ctrl+Shift+letter, Ctrl+Tab and the zoom keys are the browser's.
std::optional<KeyEvent> ControlChar(char32_t ch, std::string_view code, unsigned mods) {
  char c = ch < 0x80 ? static_cast<char>(ch) : 0;
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (!letter && UsCharOf(code) >= 'A' && UsCharOf(code) <= 'Z') c = UsCharOf(code);  // non-Latin
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    if (mods & kShift) return std::nullopt;
    return Plain(key::Ctrl(c));
  }
  switch (c) {
    case '+':
    case '=':
    case '-':
    case '0': return std::nullopt;  // zoom
    case '[': return Plain(0x1B);
    case '\\': return Plain(0x1C);
    case ']': return Plain(0x1D);
    case '6':
    case '^': return Plain(0x1E);
    case '_': return Plain(0x1F);
    default: return kNoCode;
  }
}

std::optional<KeyEvent> CharacterKey(std::string_view key, std::string_view code, unsigned mods) {
  const Utf8Step step = DecodeUtf8(key);
  if (step.length != key.size()) return std::nullopt;  // a name of more than one character
  const char32_t ch = step.cp;
  // AltGr composes a character of its own; on some systems it also reports Ctrl and Alt.
  const bool composed = (mods & kAltGraph) || ((mods & kCtrl) && (mods & kAlt));
  if (!composed && (mods & kCtrl)) return ControlChar(ch, code, mods);
  if (!composed && (mods & kAlt)) {
    char c = UsCharOf(code);
    if (c == 0 && ch < 0x80) c = static_cast<char>(ch);
    const uint8_t alt = scan::Alt(c);
    return alt != 0 ? Extended(alt) : kNoCode;
  }
  if (ch == 0x7F) return Plain(key::kBackspace);
  const auto byte = Cp437FromUnicode(ch);
  return byte && *byte != 0 ? Plain(*byte) : kNoCode;
}

}  // namespace

std::optional<KeyEvent> KeyFromBrowser(std::string_view key, std::string_view code,
                                       unsigned modifiers) {
  if (modifiers & kMeta) return std::nullopt;
  for (const CursorKey& k : kCursorKeys) {
    if (k.name != key) continue;
    if (modifiers & kCtrl) {
      // Ctrl+PgUp and Ctrl+PgDn go from tab to tab.
      if (k.plain == scan::kPgUp || k.plain == scan::kPgDn) return std::nullopt;
      return Extended(k.ctrl);
    }
    if (modifiers & kAlt) return Extended(k.alt);
    return Extended(k.plain);
  }
  for (const ControlKey& k : kControlKeys) {
    if (k.name == key) return Plain(k.ch);
  }
  if (key == "Tab") {
    if (modifiers & (kCtrl | kAlt)) return std::nullopt;
    return (modifiers & kShift) ? Extended(scan::kShiftTab) : Plain(key::kTab);
  }
  if (const int n = FunctionKeyNumber(key)) return FunctionKey(n, modifiers);
  return CharacterKey(key, code, modifiers);
}

}  // namespace orv
