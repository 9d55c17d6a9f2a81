#include "console/terminal/key_map.h"

#include <array>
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

}  // namespace

const std::vector<KeySequence>& KnownSequences() {
  static const std::vector<KeySequence> sequences = Expand();
  return sequences;
}

std::optional<KeyEvent> KeyFromSequence(std::string_view text) {
  for (const KeySequence& s : KnownSequences()) {
    if (s.text == text) return s.key;
  }
  return std::nullopt;
}

std::optional<uint8_t> XtermModifiers(char parameter) {
  for (const auto& [c, m] : kXtermParameters) {
    if (c == parameter) return m;
  }
  return std::nullopt;
}

}  // namespace orv
