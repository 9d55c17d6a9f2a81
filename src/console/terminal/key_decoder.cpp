#include "console/terminal/key_decoder.h"

#include <array>
#include <charconv>

#include "console/terminal/key_map.h"
#include "text/cp437.h"

namespace orv {

namespace {

constexpr KeyEvent kUnknownKey{0, 0};

// The cursor keys by the stem terminfo names their modified forms with ("kLFT5" is Ctrl+Left).
struct CursorKey {
  std::string_view stem;
  PcKey key;
};
constexpr std::array<CursorKey, 10> kCursorKeys = {{
    {"UP", pc_key::kUp},
    {"DN", pc_key::kDown},
    {"LFT", pc_key::kLeft},
    {"RIT", pc_key::kRight},
    {"HOM", pc_key::kHome},
    {"END", pc_key::kEnd},
    {"PRV", pc_key::kPgUp},
    {"NXT", pc_key::kPgDn},
    {"IC", pc_key::kIns},
    {"DC", pc_key::kDel},
}};

// curses' own names for keys below KEY_MAX; the shifted ones give the plain key.
struct NamedKey {
  std::string_view name;
  KeyEvent key;
};
constexpr std::array<NamedKey, 29> kNamedKeys = {{
    {"KEY_UP", pc_key::kUp.plain},
    {"KEY_DOWN", pc_key::kDown.plain},
    {"KEY_LEFT", pc_key::kLeft.plain},
    {"KEY_RIGHT", pc_key::kRight.plain},
    {"KEY_HOME", pc_key::kHome.plain},
    {"KEY_END", pc_key::kEnd.plain},
    {"KEY_PPAGE", pc_key::kPgUp.plain},
    {"KEY_NPAGE", pc_key::kPgDn.plain},
    {"KEY_IC", pc_key::kIns.plain},
    {"KEY_DC", pc_key::kDel.plain},
    {"KEY_BTAB", pc_key::kTab.shift},
    {"KEY_BACKSPACE", pc_key::kBackspace.plain},
    {"KEY_ENTER", pc_key::kEnter.plain},
    // The keypad's corners, and the names some terminals give Home and End.
    {"KEY_A1", pc_key::kHome.plain},
    {"KEY_A3", pc_key::kPgUp.plain},
    {"KEY_C1", pc_key::kEnd.plain},
    {"KEY_C3", pc_key::kPgDn.plain},
    {"KEY_FIND", pc_key::kHome.plain},
    {"KEY_SELECT", pc_key::kEnd.plain},
    {"KEY_SLEFT", pc_key::kLeft.shift},
    {"KEY_SRIGHT", pc_key::kRight.shift},
    {"KEY_SHOME", pc_key::kHome.shift},
    {"KEY_SEND", pc_key::kEnd.shift},
    {"KEY_SPREVIOUS", pc_key::kPgUp.shift},
    {"KEY_SNEXT", pc_key::kPgDn.shift},
    {"KEY_SIC", pc_key::kIns.shift},
    {"KEY_SDC", pc_key::kDel.shift},
    {"KEY_SR", pc_key::kUp.shift},
    {"KEY_SF", pc_key::kDown.shift},
}};

// "KEY_F(n)": terminfo numbers the modified function keys on, as xterm's entry does: 13..24
// Shift, 25..36 Ctrl, 37..48 Ctrl+Shift, 49..60 Alt, 61..63 Alt+Shift. (rxvt's entry numbers them
// otherwise; the key map knows its sequences, so its keys never come here by number.)
KeyEvent FunctionKey(std::string_view name) {
  constexpr std::string_view kPrefix = "KEY_F(";
  if (!name.starts_with(kPrefix) || !name.ends_with(")")) return kUnknownKey;
  const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - 1);
  int n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc{} || end != digits.data() + digits.size() || n < 1 || n > 63) {
    return kUnknownKey;
  }
  using namespace modifier;
  constexpr std::array<uint8_t, 6> kBlocks = {kNone,          kShift, kCtrl,
                                              kCtrl | kShift, kAlt,   kAlt | kShift};
  return pc_key::F((n - 1) % 12 + 1).With(kBlocks[static_cast<std::size_t>((n - 1) / 12)]);
}

// "kLFT5" and its kind: the stem of a cursor key and the xterm modifier parameter; the stem alone
// ("kLFT") is the key with Shift.
KeyEvent ModifiedCursorKey(std::string_view name) {
  if (name.size() < 3 || name[0] != 'k') return kUnknownKey;
  std::string_view stem = name.substr(1);
  uint8_t modifiers = modifier::kShift;
  if (const auto m = XtermModifiers(stem.back())) {
    modifiers = *m;
    stem.remove_suffix(1);
  }
  for (const CursorKey& k : kCursorKeys) {
    if (k.stem == stem) return k.key.With(modifiers);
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
    for (const CursorKey& ck : kCursorKeys) {
      if (burst[next + 1].key == ck.key.plain) {
        out.push_back(ck.key.alt);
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
      out.push_back(in.key);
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
