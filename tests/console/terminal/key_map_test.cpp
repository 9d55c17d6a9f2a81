// The key map against what terminals send and what the PC gives for it, without a terminal: the
// sequences as the terminals' documentation and their terminfo entries give them, and the PC's
// codes as its keyboard table gives them, written out here apart from the table under test.
#include "console/terminal/key_map.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orv {
namespace {

// The PC's codes for a key alone, with Shift, with Ctrl and with Alt.
struct Codes {
  KeyEvent plain, shift, ctrl, alt;
};

constexpr Codes Cursor(uint8_t plain, uint8_t ctrl, uint8_t alt) {
  return {{0, plain}, {0, plain}, {0, ctrl}, {0, alt}};
}
constexpr Codes kUp = Cursor(72, 141, 152);
constexpr Codes kDown = Cursor(80, 145, 160);
constexpr Codes kLeft = Cursor(75, 115, 155);
constexpr Codes kRight = Cursor(77, 116, 157);
constexpr Codes kHome = Cursor(71, 119, 151);
constexpr Codes kEnd = Cursor(79, 117, 159);
constexpr Codes kPgUp = Cursor(73, 132, 153);
constexpr Codes kPgDn = Cursor(81, 118, 161);
constexpr Codes kIns = Cursor(82, 146, 162);
constexpr Codes kDel = Cursor(83, 147, 163);
constexpr Codes kTab = {{9, 0}, {0, 15}, {0, 148}, {0, 165}};

Codes F(int n) {
  constexpr uint8_t kPlain[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
  constexpr uint8_t kShift[] = {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136};
  constexpr uint8_t kCtrl[] = {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138};
  constexpr uint8_t kAlt[] = {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140};
  const auto i = static_cast<std::size_t>(n - 1);
  return {{0, kPlain[i]}, {0, kShift[i]}, {0, kCtrl[i]}, {0, kAlt[i]}};
}

struct Held {
  bool shift = false, alt = false, ctrl = false;
};
constexpr Held kAlone{};
constexpr Held kShift{true, false, false};
constexpr Held kCtrl{false, false, true};
constexpr Held kCtrlShift{true, false, true};

// The PC gives no codes for two modifiers at once: with Ctrl it gives the Ctrl code, else with
// Alt the Alt code.
KeyEvent Pc(const Codes& c, Held h) {
  if (h.ctrl) return c.ctrl;
  if (h.alt) return c.alt;
  if (h.shift) return c.shift;
  return c.plain;
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4.
Held XtermHeld(int parameter) {
  const int bits = parameter - 1;
  return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// The key the terminal device takes a sequence for: the first of the table's that has that text,
// as it teaches them to curses. None for a sequence the table lacks.
std::optional<KeyEvent> TableKey(std::string_view text) {
  for (const KeySequence& s : KnownSequences()) {
    if (s.text == text) return s.key;
  }
  return std::nullopt;
}

std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s) out += c == '\033' ? std::string("\\E") : std::string(1, c);
  return out;
}

// Everything the terminals of the xterm and rxvt families and the Linux console send for the
// PC's extended keys.
std::map<std::string, KeyEvent> WhatTerminalsSend() {
  struct Key {
    Codes codes;
    Held held;
  };
  std::map<std::string, Key> sent;
  auto add = [&](const std::string& seq, const Codes& codes, Held held) {
    const auto [at, added] = sent.emplace(seq, Key{codes, held});
    EXPECT_TRUE(added || Pc(at->second.codes, at->second.held) == Pc(codes, held))
        << "two meanings for " << Printable(seq);
  };

  // xterm: CSI or SS3 and a letter, CSI 1 ; m and the letter with modifiers.
  const std::vector<std::pair<char, Codes>> letters = {{'A', kUp},   {'B', kDown}, {'C', kRight},
                                                       {'D', kLeft}, {'H', kHome}, {'F', kEnd}};
  for (const auto& [letter, codes] : letters) {
    add(std::string("\033[") + letter, codes, kAlone);
    add(std::string("\033O") + letter, codes, kAlone);
    for (int m = 2; m <= 8; ++m) add("\033[1;" + std::to_string(m) + letter, codes, XtermHeld(m));
  }
  for (int n = 1; n <= 4; ++n) {
    const char letter = static_cast<char>('P' + n - 1);
    add(std::string("\033O") + letter, F(n), kAlone);
    for (int m = 2; m <= 8; ++m) add("\033[1;" + std::to_string(m) + letter, F(n), XtermHeld(m));
  }
  // xterm: CSI n ~, and CSI n ; m ~ with modifiers.
  const std::vector<std::pair<int, Codes>> xtermNumbered = {
      {2, kIns},  {3, kDel},  {5, kPgUp}, {6, kPgDn},  {15, F(5)},  {17, F(6)},
      {18, F(7)}, {19, F(8)}, {20, F(9)}, {21, F(10)}, {23, F(11)}, {24, F(12)}};
  for (const auto& [n, codes] : xtermNumbered) {
    for (int m = 2; m <= 8; ++m) {
      add("\033[" + std::to_string(n) + ";" + std::to_string(m) + "~", codes, XtermHeld(m));
    }
  }

  // rxvt: CSI n and a final byte that says the modifiers (Alt comes below, as an Esc in front).
  // Find (1) and Select (4) stand where Home and End are.
  const std::vector<std::pair<char, Held>> finals = {
      {'~', kAlone}, {'$', kShift}, {'^', kCtrl}, {'@', kCtrlShift}};
  const std::vector<std::pair<int, Codes>> rxvtNumbered = {
      {1, kHome}, {2, kIns},  {3, kDel},  {4, kEnd},   {5, kPgUp},  {6, kPgDn}, {7, kHome},
      {8, kEnd},  {11, F(1)}, {12, F(2)}, {13, F(3)},  {14, F(4)},  {15, F(5)}, {17, F(6)},
      {18, F(7)}, {19, F(8)}, {20, F(9)}, {21, F(10)}, {23, F(11)}, {24, F(12)}};
  for (const auto& [n, codes] : rxvtNumbered) {
    for (const auto& [final, held] : finals) add("\033[" + std::to_string(n) + final, codes, held);
  }
  // rxvt and the Linux console: Shift+F3..F10 send F13..F20 (Shift+F1 and F2 send F11 and F12).
  const std::vector<std::pair<int, int>> shiftedF = {{25, 3}, {26, 4}, {28, 5}, {29, 6},
                                                     {31, 7}, {32, 8}, {33, 9}, {34, 10}};
  for (const auto& [n, f] : shiftedF) {
    for (const auto& [final, held] : finals) {
      add("\033[" + std::to_string(n) + final, F(f), {true, false, held.ctrl});
    }
  }
  // rxvt's arrows: CSI a..d with Shift, SS3 a..d with Ctrl.
  const std::vector<std::pair<char, Codes>> rxvtArrows = {
      {'a', kUp}, {'b', kDown}, {'c', kRight}, {'d', kLeft}};
  for (const auto& [letter, codes] : rxvtArrows) {
    add(std::string("\033[") + letter, codes, kShift);
    add(std::string("\033O") + letter, codes, kCtrl);
  }
  // The Linux console's F1..F5.
  for (int n = 1; n <= 5; ++n) {
    add(std::string("\033[[") + static_cast<char>('A' + n - 1), F(n), kAlone);
  }
  add("\033[Z", kTab, kShift);

  // rxvt's Meta and xterm's metaSendsEscape: an Esc in front of a sequence that has no modifier
  // parameter is Alt with it.
  std::map<std::string, KeyEvent> keys;
  for (const auto& [seq, key] : sent) {
    keys.emplace(seq, Pc(key.codes, key.held));
    if (seq.find(';') != std::string::npos) continue;
    Held withAlt = key.held;
    withAlt.alt = true;
    keys.emplace("\033" + seq, Pc(key.codes, withAlt));
  }
  return keys;
}

TEST(KeyMapTest, EverySequenceGivesThePcKeyForIt) {
  std::map<std::string, KeyEvent> expected = WhatTerminalsSend();
  std::set<std::string> seen;
  for (const KeySequence& s : KnownSequences()) {
    SCOPED_TRACE(Printable(s.text));
    EXPECT_TRUE(seen.insert(s.text).second) << "listed twice";
    const auto at = expected.find(s.text);
    if (at == expected.end()) {
      ADD_FAILURE() << "no terminal sends it";
      continue;
    }
    EXPECT_EQ(s.key, at->second) << "gives " << int{s.key.ch} << "/" << int{s.key.scan}
                                 << ", should give " << int{at->second.ch} << "/"
                                 << int{at->second.scan};
    EXPECT_EQ(TableKey(s.text), at->second);
  }
  for (const auto& [seq, key] : expected) {
    EXPECT_TRUE(seen.contains(seq)) << Printable(seq) << " is missing";
  }
}

// How a terminfo entry numbers the function keys past F12.
enum class Numbering {
  kXterm,  // F13..F24 Shift, F25..F36 Ctrl, F37..F48 Ctrl+Shift, F49..F60 Alt, F61..F63 Alt+Shift
  kRxvt,   // F11..F20 Shift+F1..F10 (F11, F12 are themselves too), F21..F22 Shift+F11..F12,
           // F23..F34 Ctrl+F1..F12, F35..F44 Ctrl+Shift+F3..F12
  kNone,   // no more than F20, each a key of its own (the VT220's): left alone
};

struct Entry {
  const char* term;
  Numbering numbering;
};

// What a key capability of terminfo means on the PC, or nothing for a capability this test does
// not know. `kf` numbers follow the entry's own numbering.
std::optional<KeyEvent> Meaning(const std::string& cap, Numbering numbering) {
  const std::map<std::string, KeyEvent> fixed = {
      {"kcuu1", kUp.plain},    {"kcud1", kDown.plain}, {"kcub1", kLeft.plain},
      {"kcuf1", kRight.plain}, {"khome", kHome.plain}, {"kend", kEnd.plain},
      {"kpp", kPgUp.plain},    {"knp", kPgDn.plain},   {"kich1", kIns.plain},
      {"kdch1", kDel.plain},   {"kfnd", kHome.plain},  {"kslt", kEnd.plain},
      {"kcbt", kTab.shift}};
  if (const auto at = fixed.find(cap); at != fixed.end()) return at->second;
  if (cap.starts_with("kf") && cap.size() > 2) {
    const int n = std::stoi(cap.substr(2));
    if (n <= 12) return F(n).plain;
    if (numbering == Numbering::kXterm && n <= 63) {
      const Held blocks[] = {
          kAlone, kShift, kCtrl, kCtrlShift, {false, true, false}, {true, true, false}};
      return Pc(F((n - 1) % 12 + 1), blocks[(n - 1) / 12]);
    }
    if (numbering == Numbering::kRxvt && n <= 44) {
      if (n <= 22) return Pc(F(n - 10), kShift);
      if (n <= 34) return Pc(F(n - 22), kCtrl);
      return Pc(F(n - 32), kCtrlShift);
    }
    return std::nullopt;
  }
  // ncurses' names for the modified cursor keys: a stem and xterm's parameter, the stem alone
  // with Shift.
  const std::vector<std::pair<std::string, Codes>> stems = {
      {"kUP", kUp},    {"kDN", kDown}, {"kLFT", kLeft}, {"kRIT", kRight},
      {"kHOM", kHome}, {"kEND", kEnd}, {"kPRV", kPgUp}, {"kNXT", kPgDn},
      {"kIC", kIns},   {"kDC", kDel},  {"kFND", kHome}};
  for (const auto& [stem, codes] : stems) {
    if (cap == stem) return Pc(codes, kShift);
    if (cap.size() == stem.size() + 1 && cap.starts_with(stem) && cap.back() >= '2' &&
        cap.back() <= '8') {
      return Pc(codes, XtermHeld(cap.back() - '0'));
    }
  }
  return std::nullopt;
}

std::vector<std::string> KeyCapabilities() {
  std::vector<std::string> caps = {"kcuu1", "kcud1", "kcub1", "kcuf1", "khome", "kend", "kpp",
                                   "knp",   "kich1", "kdch1", "kfnd",  "kslt",  "kcbt"};
  for (int n = 1; n <= 63; ++n) caps.push_back("kf" + std::to_string(n));
  for (const char* stem :
       {"kUP", "kDN", "kLFT", "kRIT", "kHOM", "kEND", "kPRV", "kNXT", "kIC", "kDC", "kFND"}) {
    caps.emplace_back(stem);
    for (char m = '2'; m <= '8'; ++m) caps.push_back(std::string(stem) + m);
  }
  return caps;
}

// Where an entry says something else than the table, and the table is right.
const std::set<std::pair<std::string, std::string>> kEntryMistakes = {
    // rxvt's entry names the application-mode arrows as Ctrl+Shift+arrows. rxvt sends them for
    // the plain arrows in that mode, and the Shift form for Ctrl+Shift.
    {"rxvt", "kUP6"},
    {"rxvt", "kDN6"},
    {"rxvt", "kLFT6"},
    {"rxvt", "kRIT6"},
};

// The terminal descriptions every Debian system has, against the table: each key sequence they
// list that the table has too means the same key in both.
TEST(KeyMapTest, AgreesWithTheTerminalsOwnDescriptions) {
  const Entry entries[] = {
      {"xterm", Numbering::kXterm},
      {"xterm-256color", Numbering::kXterm},
      {"xterm-vt220", Numbering::kNone},
      {"tmux-256color", Numbering::kXterm},
      {"screen", Numbering::kXterm},
      {"screen-256color", Numbering::kXterm},
      {"rxvt", Numbering::kRxvt},
      {"rxvt-unicode", Numbering::kRxvt},
      {"rxvt-unicode-256color", Numbering::kRxvt},
      {"Eterm", Numbering::kRxvt},
      {"linux", Numbering::kRxvt},
      {"vt100", Numbering::kNone},
      {"vt220", Numbering::kNone},
  };
  const int null = open("/dev/null", O_RDWR);
  bool seenXterm = false, seenRxvt = false;
  for (const Entry& e : entries) {
    int found = 0;
    if (setupterm(e.term, null, &found) != OK) continue;  // not installed here
    seenXterm = seenXterm || std::string_view(e.term) == "xterm";
    seenRxvt = seenRxvt || std::string_view(e.term) == "rxvt";
    for (const std::string& cap : KeyCapabilities()) {
      const char* text = tigetstr(cap.c_str());
      if (text == nullptr || text == reinterpret_cast<const char*>(-1)) continue;
      const std::optional<KeyEvent> inTable = TableKey(text);
      const std::optional<KeyEvent> meant = Meaning(cap, e.numbering);
      if (!inTable || !meant) continue;
      if (kEntryMistakes.contains({e.term, cap})) {
        EXPECT_NE(*inTable, *meant) << e.term << " " << cap << " is no longer a mistake";
        continue;
      }
      EXPECT_EQ(*inTable, *meant) << e.term << " " << cap << "=" << Printable(text) << ": table "
                                  << int{inTable->ch} << "/" << int{inTable->scan} << ", entry "
                                  << int{meant->ch} << "/" << int{meant->scan};
    }
    TERMINAL* probe = cur_term;
    set_curterm(nullptr);
    del_curterm(probe);
  }
  close(null);
  EXPECT_TRUE(seenXterm && seenRxvt)
      << "the xterm and rxvt descriptions (ncurses-base) are missing";
}

}  // namespace
}  // namespace orv
