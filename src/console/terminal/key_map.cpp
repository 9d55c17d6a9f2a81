#include "console/terminal/key_map.h"

#include <array>
#include <iterator>
#include <string>
#include <utility>

namespace orv {

namespace {

using namespace modifier;

// How a template's '_' is filled in.
enum class Style {
  kLiteral,  // there is none: the text stands as it is
  kXterm,    // the modifier parameter '2'..'8'
  kRxvt,     // the final byte: '~' alone, '$' Shift, '^' Ctrl, '@' Ctrl+Shift
};

struct Template {
  std::string_view text;
  PcKey key;
  Style style;
  uint8_t modifiers = kNone;  // held whatever fills the '_' (rxvt's CSI a is Shift+Up)
};

constexpr std::array<std::pair<char, uint8_t>, 7> kXtermParameters = {{
    {'2', kShift},
    {'3', kAlt},
    {'4', kShift | kAlt},
    {'5', kCtrl},
    {'6', kShift | kCtrl},
    {'7', kAlt | kCtrl},
    {'8', kShift | kAlt | kCtrl},
}};

constexpr std::array<std::pair<char, uint8_t>, 4> kRxvtFinals = {{
    {'~', kNone},
    {'$', kShift},
    {'^', kCtrl},
    {'@', kShift | kCtrl},
}};

using namespace pc_key;

constexpr auto L = Style::kLiteral;
constexpr auto X = Style::kXterm;
constexpr auto R = Style::kRxvt;

constexpr Template kTemplates[] = {
    // Cursor keys: normal and application mode, then xterm's modified forms.
    {"\033[A", kUp, L},
    {"\033[B", kDown, L},
    {"\033[C", kRight, L},
    {"\033[D", kLeft, L},
    {"\033OA", kUp, L},
    {"\033OB", kDown, L},
    {"\033OC", kRight, L},
    {"\033OD", kLeft, L},
    {"\033[1;_A", kUp, X},
    {"\033[1;_B", kDown, X},
    {"\033[1;_C", kRight, X},
    {"\033[1;_D", kLeft, X},
    // rxvt's modified cursor keys.
    {"\033[a", kUp, L, kShift},
    {"\033[b", kDown, L, kShift},
    {"\033[c", kRight, L, kShift},
    {"\033[d", kLeft, L, kShift},
    {"\033Oa", kUp, L, kCtrl},
    {"\033Ob", kDown, L, kCtrl},
    {"\033Oc", kRight, L, kCtrl},
    {"\033Od", kLeft, L, kCtrl},
    // Home and End as xterm sends them.
    {"\033[H", kHome, L},
    {"\033OH", kHome, L},
    {"\033[1;_H", kHome, X},
    {"\033[F", kEnd, L},
    {"\033OF", kEnd, L},
    {"\033[1;_F", kEnd, X},
    // The editing keypad by number: rxvt's finals give the plain form everybody sends. 1 and 4
    // are the VT220's Find and Select, where Home and End sit; rxvt has Home and End at 7 and 8.
    {"\033[1_", kHome, R},
    {"\033[2_", kIns, R},
    {"\033[3_", kDel, R},
    {"\033[4_", kEnd, R},
    {"\033[5_", kPgUp, R},
    {"\033[6_", kPgDn, R},
    {"\033[7_", kHome, R},
    {"\033[8_", kEnd, R},
    {"\033[2;_~", kIns, X},
    {"\033[3;_~", kDel, X},
    {"\033[5;_~", kPgUp, X},
    {"\033[6;_~", kPgDn, X},
    // Shift+Tab.
    {"\033[Z", kTab, L, kShift},
    // F1..F4: xterm's SS3 forms, the Linux console's, then the numbered forms of F1..F12.
    {"\033OP", F(1), L},
    {"\033OQ", F(2), L},
    {"\033OR", F(3), L},
    {"\033OS", F(4), L},
    {"\033[1;_P", F(1), X},
    {"\033[1;_Q", F(2), X},
    {"\033[1;_R", F(3), X},
    {"\033[1;_S", F(4), X},
    {"\033[[A", F(1), L},
    {"\033[[B", F(2), L},
    {"\033[[C", F(3), L},
    {"\033[[D", F(4), L},
    {"\033[[E", F(5), L},
    {"\033[11_", F(1), R},
    {"\033[12_", F(2), R},
    {"\033[13_", F(3), R},
    {"\033[14_", F(4), R},
    {"\033[15_", F(5), R},
    {"\033[17_", F(6), R},
    {"\033[18_", F(7), R},
    {"\033[19_", F(8), R},
    {"\033[20_", F(9), R},
    {"\033[21_", F(10), R},
    {"\033[23_", F(11), R},
    {"\033[24_", F(12), R},
    {"\033[15;_~", F(5), X},
    {"\033[17;_~", F(6), X},
    {"\033[18;_~", F(7), X},
    {"\033[19;_~", F(8), X},
    {"\033[20;_~", F(9), X},
    {"\033[21;_~", F(10), X},
    {"\033[23;_~", F(11), X},
    {"\033[24;_~", F(12), X},
    // rxvt and the Linux console: Shift+F1..F10 send F11..F20. F11 and F12 keep their own
    // meaning (the sequence cannot tell them from Shift+F1 and Shift+F2); the rest are Shift+F3
    // to Shift+F10.
    {"\033[25_", F(3), R, kShift},
    {"\033[26_", F(4), R, kShift},
    {"\033[28_", F(5), R, kShift},
    {"\033[29_", F(6), R, kShift},
    {"\033[31_", F(7), R, kShift},
    {"\033[32_", F(8), R, kShift},
    {"\033[33_", F(9), R, kShift},
    {"\033[34_", F(10), R, kShift},
};

// The cursor keys by the stem terminfo names their modified forms with ("kLFT5" is Ctrl+Left).
struct CursorStem {
  std::string_view stem;
  PcKey key;
};
constexpr CursorStem kCursorStems[] = {
    {"UP", kUp},   {"DN", kDown},  {"LFT", kLeft}, {"RIT", kRight}, {"HOM", kHome},
    {"END", kEnd}, {"PRV", kPgUp}, {"NXT", kPgDn}, {"IC", kIns},    {"DC", kDel},
};

// The names keyname() gives keys, for the keys a terminal's entry defines that the sequences above
// do not cover.
struct KeyName {
  std::string_view name;
  KeyEvent key;
};

// curses' own names for keys below KEY_MAX; the shifted ones give the plain key.
constexpr KeyName kCursesNames[] = {
    {"KEY_UP", kUp.plain},
    {"KEY_DOWN", kDown.plain},
    {"KEY_LEFT", kLeft.plain},
    {"KEY_RIGHT", kRight.plain},
    {"KEY_HOME", kHome.plain},
    {"KEY_END", kEnd.plain},
    {"KEY_PPAGE", kPgUp.plain},
    {"KEY_NPAGE", kPgDn.plain},
    {"KEY_IC", kIns.plain},
    {"KEY_DC", kDel.plain},
    {"KEY_BTAB", kTab.shift},
    {"KEY_BACKSPACE", kBackspace.plain},
    {"KEY_ENTER", kEnter.plain},
    // The keypad's corners, and the names some terminals give Home and End.
    {"KEY_A1", kHome.plain},
    {"KEY_A3", kPgUp.plain},
    {"KEY_C1", kEnd.plain},
    {"KEY_C3", kPgDn.plain},
    {"KEY_FIND", kHome.plain},
    {"KEY_SELECT", kEnd.plain},
    {"KEY_SLEFT", kLeft.shift},
    {"KEY_SRIGHT", kRight.shift},
    {"KEY_SHOME", kHome.shift},
    {"KEY_SEND", kEnd.shift},
    {"KEY_SPREVIOUS", kPgUp.shift},
    {"KEY_SNEXT", kPgDn.shift},
    {"KEY_SIC", kIns.shift},
    {"KEY_SDC", kDel.shift},
    {"KEY_SR", kUp.shift},
    {"KEY_SF", kDown.shift},
};

// "KEY_F(n)": terminfo numbers the modified function keys on in blocks of twelve, as xterm's
// entry does: 13..24 Shift, 25..36 Ctrl, 37..48 Ctrl+Shift, 49..60 Alt, 61..63 Alt+Shift.
// (rxvt's entry numbers them otherwise; the table above knows its sequences, so its keys never
// come here by number.)
constexpr uint8_t kFunctionKeyBlocks[] = {kNone,          kShift, kCtrl,
                                          kCtrl | kShift, kAlt,   kAlt | kShift};
constexpr int kLastNumberedFunctionKey = 63;

void Add(std::vector<KeySequence>& out, std::string text, const PcKey& key, uint8_t modifiers,
         Style style) {
  out.push_back({text, key.With(modifiers)});
  // Where the sequence has no room for Alt, a terminal whose Alt key sends Escape (rxvt's Meta,
  // xterm's metaSendsEscape) puts an Esc in front of it.
  if (style != Style::kXterm) out.push_back({"\033" + text, key.With(modifiers | kAlt)});
}

std::vector<KeySequence> Expand() {
  std::vector<KeySequence> out;
  for (const Template& t : kTemplates) {
    const std::size_t slot = t.text.find('_');
    auto filled = [&](char c) {
      std::string text(t.text);
      text[slot] = c;
      return text;
    };
    switch (t.style) {
      case Style::kLiteral: Add(out, std::string(t.text), t.key, t.modifiers, t.style); break;
      case Style::kXterm:
        for (const auto& [c, m] : kXtermParameters)
          Add(out, filled(c), t.key, t.modifiers | m, t.style);
        break;
      case Style::kRxvt:
        for (const auto& [c, m] : kRxvtFinals) Add(out, filled(c), t.key, t.modifiers | m, t.style);
        break;
    }
  }
  return out;
}

// A name and the key it stands for.
struct NamedKey {
  std::string name;
  KeyEvent key;
};

std::vector<NamedKey> ExpandNames() {
  std::vector<NamedKey> out;
  for (const KeyName& n : kCursesNames) out.push_back({std::string(n.name), n.key});
  // ncurses' names for the modified cursor keys: the stem alone is the key with Shift, the stem
  // and xterm's modifier parameter the key with those modifiers.
  for (const CursorStem& c : kCursorStems) {
    const std::string name = "k" + std::string(c.stem);
    out.push_back({name, c.key.With(kShift)});
    for (const auto& [p, m] : kXtermParameters) out.push_back({name + p, c.key.With(m)});
  }
  for (int f = 1; f <= 12; ++f) {
    for (std::size_t block = 0; block < std::size(kFunctionKeyBlocks); ++block) {
      const int n = f + 12 * static_cast<int>(block);
      if (n > kLastNumberedFunctionKey) break;
      out.push_back({"KEY_F(" + std::to_string(n) + ")", F(f).With(kFunctionKeyBlocks[block])});
    }
  }
  return out;
}

}  // namespace

const std::vector<KeySequence>& KnownSequences() {
  static const std::vector<KeySequence> sequences = Expand();
  return sequences;
}

KeyEvent KeyFromName(std::string_view name) {
  static const std::vector<NamedKey> names = ExpandNames();
  for (const NamedKey& n : names) {
    if (n.name == name) return n.key;
  }
  return KeyEvent{};
}

std::optional<KeyEvent> AltCursorKey(KeyEvent plain) {
  for (const CursorStem& c : kCursorStems) {
    if (c.key.plain == plain) return c.key.alt;
  }
  return std::nullopt;
}

}  // namespace orv
