#include "console/terminal/key_decoder.h"

#include <array>
#include <charconv>

#include "text/cp437.h"

namespace orv {

namespace {

constexpr KeyEvent kUnknownKey{0, 0};

// The cursor keys by the stem terminfo gives their modified forms ("kLFT5" is Ctrl+Left), with the
// PC's scan codes plain, with Ctrl and with Alt. Shift gives no code of its own on a PC.
struct CursorKey {
  std::string_view stem;
  uint8_t plain, ctrl, alt;
};
constexpr std::array<CursorKey, 10> kCursorKeys = {{
    {"UP", scan::kUp, scan::kCtrlUp, 152},
    {"DN", scan::kDown, scan::kCtrlDown, 160},
    {"LFT", scan::kLeft, scan::kCtrlLeft, 155},
    {"RIT", scan::kRight, scan::kCtrlRight, 157},
    {"HOM", scan::kHome, scan::kCtrlHome, scan::kAltHome},
    {"END", scan::kEnd, scan::kCtrlEnd, 159},
    {"PRV", scan::kPgUp, scan::kCtrlPgUp, 153},
    {"NXT", scan::kPgDn, scan::kCtrlPgDn, 161},
    {"IC", scan::kIns, scan::kCtrlIns, 162},
    {"DC", scan::kDel, scan::kCtrlDel, 163},
}};

// curses' own names for keys below KEY_MAX; the shifted ones give the plain key.
struct NamedKey {
  std::string_view name;
  KeyEvent key;
};
constexpr std::array<NamedKey, 31> kNamedKeys = {{
    {"KEY_UP", Extended(scan::kUp)},
    {"KEY_DOWN", Extended(scan::kDown)},
    {"KEY_LEFT", Extended(scan::kLeft)},
    {"KEY_RIGHT", Extended(scan::kRight)},
    {"KEY_HOME", Extended(scan::kHome)},
    {"KEY_END", Extended(scan::kEnd)},
    {"KEY_PPAGE", Extended(scan::kPgUp)},
    {"KEY_NPAGE", Extended(scan::kPgDn)},
    {"KEY_IC", Extended(scan::kIns)},
    {"KEY_DC", Extended(scan::kDel)},
    {"KEY_BTAB", Extended(scan::kShiftTab)},
    {"KEY_BACKSPACE", Plain(key::kBackspace)},
    {"KEY_ENTER", Plain(key::kEnter)},
    // The keypad's corners, and the names some terminals give Home and End.
    {"KEY_A1", Extended(scan::kHome)},
    {"KEY_A3", Extended(scan::kPgUp)},
    {"KEY_C1", Extended(scan::kEnd)},
    {"KEY_C3", Extended(scan::kPgDn)},
    {"KEY_FIND", Extended(scan::kHome)},
    {"KEY_SELECT", Extended(scan::kEnd)},
    {"KEY_SLEFT", Extended(scan::kLeft)},
    {"KEY_SRIGHT", Extended(scan::kRight)},
    {"KEY_SHOME", Extended(scan::kHome)},
    {"KEY_SEND", Extended(scan::kEnd)},
    {"KEY_SPREVIOUS", Extended(scan::kPgUp)},
    {"KEY_SNEXT", Extended(scan::kPgDn)},
    {"KEY_SIC", Extended(scan::kIns)},
    {"KEY_SDC", Extended(scan::kDel)},
    {"KEY_SR", Extended(scan::kUp)},
    {"KEY_SF", Extended(scan::kDown)},
    {"kUP", Extended(scan::kUp)},
    {"kDN", Extended(scan::kDown)},
}};

// "KEY_F(n)": terminfo numbers the modified function keys on: 13..24 Shift, 25..36 Ctrl,
// 37..48 Ctrl+Shift, 49..60 Alt, 61..63 Alt+Shift. The PC has no Ctrl+Shift or Alt+Shift codes;
// those give the Ctrl and Alt keys.
KeyEvent FunctionKey(std::string_view name) {
  constexpr std::string_view kPrefix = "KEY_F(";
  if (!name.starts_with(kPrefix) || !name.ends_with(")")) return kUnknownKey;
  const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - 1);
  int n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc{} || end != digits.data() + digits.size() || n < 1 || n > 63) {
    return kUnknownKey;
  }
  const int base = (n - 1) % 12 + 1;
  switch ((n - 1) / 12) {
    case 0: return Extended(scan::F(base));
    case 1: return Extended(scan::ShiftF(base));
    case 2:
    case 3: return Extended(scan::CtrlF(base));
    case 4:
    case 5: return Extended(scan::AltF(base));
    default: return kUnknownKey;
  }
}

// "kLFT5" and its kind: the stem of a cursor key and the xterm modifier digit, 2 Shift, 3 Alt,
// 4 Shift+Alt, 5 Ctrl, 6 Shift+Ctrl, 7 Alt+Ctrl, 8 all three. Ctrl wins over Alt.
KeyEvent ModifiedCursorKey(std::string_view name) {
  if (name.size() < 3 || name[0] != 'k') return kUnknownKey;
  const char digit = name.back();
  if (digit < '2' || digit > '8') return kUnknownKey;
  const std::string_view stem = name.substr(1, name.size() - 2);
  const int modifiers = digit - '1';
  for (const CursorKey& k : kCursorKeys) {
    if (k.stem != stem) continue;
    if (modifiers & 4) return Extended(k.ctrl);
    if (modifiers & 2) return Extended(k.alt);
    return Extended(k.plain);
  }
  return kUnknownKey;
}

bool IsChar(std::span<const TermInput> burst, std::size_t i) {
  return i < burst.size() && !burst[i].isKey;
}

// After "Esc [": parameter bytes, intermediate bytes, one final byte. Returns the index behind
// the sequence, or behind whatever part of it arrived.
std::size_t SkipControlSequence(std::span<const TermInput> burst, std::size_t i) {
  while (IsChar(burst, i) && burst[i].ch >= 0x30 && burst[i].ch <= 0x3F) ++i;
  while (IsChar(burst, i) && burst[i].ch >= 0x20 && burst[i].ch <= 0x2F) ++i;
  if (IsChar(burst, i) && burst[i].ch >= 0x40 && burst[i].ch <= 0x7E) ++i;
  return i;
}

// An Esc at burst[i]: pushes what it stands for together with what followed it at once, and
// returns the index of the next input to decode.
std::size_t DecodeEscape(std::span<const TermInput> burst, std::size_t i,
                         std::deque<KeyEvent>& out) {
  const std::size_t next = i + 1;
  if (!IsChar(burst, next)) {
    // Alone, or in front of a key curses recognised (Esc, then Up, sent together): the Esc key.
    out.push_back(Plain(key::kEsc));
    return next;
  }
  const char32_t c = burst[next].ch;
  // Esc Esc in front of a cursor key is how some terminals send Alt with it.
  if (c == key::kEsc && next + 1 < burst.size() && burst[next + 1].isKey) {
    const KeyEvent k = KeyFromName(burst[next + 1].name);
    for (const CursorKey& ck : kCursorKeys) {
      if (k == Extended(ck.plain)) {
        out.push_back(Extended(ck.alt));
        return next + 2;
      }
    }
  }
  // "Esc [" and "Esc O" open escape sequences; with nothing behind them they are Alt+[ and Alt+O.
  if (c == '[' && next + 1 < burst.size()) {
    out.push_back(kUnknownKey);
    return SkipControlSequence(burst, next + 1);
  }
  if (c == 'O' && IsChar(burst, next + 1) && burst[next + 1].ch >= 0x40 &&
      burst[next + 1].ch <= 0x7E) {
    out.push_back(kUnknownKey);
    return next + 2;
  }
  const uint8_t alt = c < 0x80 ? scan::Alt(static_cast<char>(c)) : 0;
  if (alt != 0) {
    out.push_back(Extended(alt));
    return next + 1;
  }
  out.push_back(Plain(key::kEsc));
  return next;
}

}  // namespace

KeyEvent KeyFromName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (k.name == name) return k.key;
  }
  if (name.starts_with("KEY_F(")) return FunctionKey(name);
  return ModifiedCursorKey(name);
}

KeyEvent KeyFromChar(char32_t ch) {
  if (ch == 0x7F) return Plain(key::kBackspace);  // what most terminals send for Backspace
  if (ch >= 1 && ch < 0x7F) return Plain(static_cast<uint8_t>(ch));
  if (ch < 0x80) return kUnknownKey;  // NUL
  const auto byte = Cp437FromUnicode(ch);
  return byte ? Plain(*byte) : kUnknownKey;
}

void DecodeBurst(std::span<const TermInput> burst, std::deque<KeyEvent>& out) {
  std::size_t i = 0;
  while (i < burst.size()) {
    const TermInput& in = burst[i];
    if (in.isKey) {
      out.push_back(KeyFromName(in.name));
      ++i;
    } else if (in.ch == key::kEsc) {
      i = DecodeEscape(burst, i, out);
    } else {
      out.push_back(KeyFromChar(in.ch));
      ++i;
    }
  }
}

}  // namespace orv
