#include "console/terminal/key_decoder.h"

#include "console/terminal/key_map.h"
#include "text/cp437.h"

namespace orv {

namespace {

constexpr KeyEvent kUnknownKey{0, 0};

bool IsChar(std::span<const TermInput> burst, std::size_t i) {
  return i < burst.size() && !burst[i].isKey;
}

// After "Esc [": parameter and intermediate bytes, then one final byte. A parameter byte after an
// intermediate one breaks the grammar but not the sequence: as terminals do, everything up to the
// final byte is taken, so that none of it is typed. Returns the index behind the sequence, or
// behind whatever part of it arrived.
std::size_t SkipControlSequence(std::span<const TermInput> burst, std::size_t i) {
  while (IsChar(burst, i) && burst[i].ch >= 0x20 && burst[i].ch <= 0x3F) ++i;
  if (IsChar(burst, i) && burst[i].ch >= 0x40 && burst[i].ch <= 0x7E) ++i;
  return i;
}

// The mouse's reports in the two forms terminals send, where curses did not take them (the
// terminal's entry names the other form, or the mouse was not asked for): "Esc [ M" and three
// bytes of any value (button, column, row), or "Esc [ <" and a control sequence. `i` is behind
// "Esc [". Returns the index behind the report, or behind whatever part of it arrived; zero when
// what follows is no report.
std::size_t SkipMouseReport(std::span<const TermInput> burst, std::size_t i) {
  if (!IsChar(burst, i)) return 0;
  if (burst[i].ch == '<') return SkipControlSequence(burst, i + 1);
  if (burst[i].ch != 'M') return 0;
  std::size_t end = i + 1;
  while (end < i + 4 && IsChar(burst, end)) ++end;
  return end;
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
    if (const auto alt = AltCursorKey(burst[next + 1].key)) {
      out.push_back(*alt);
      return next + 2;
    }
  }
  // "Esc [" and "Esc O" open escape sequences; with nothing behind them they are Alt+[ and Alt+O.
  if (c == '[' && next + 1 < burst.size()) {
    // A report of the mouse is no key: it is dropped, well formed or not, without a beep.
    if (const std::size_t behind = SkipMouseReport(burst, next + 1)) return behind;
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
