/*
 * Runs ShowAlphabet and ShowInfo over the main screen that Startup draws, with keys taken from a
 * script. A read with no key left throws ScriptExhausted, so a test freezes a window at a chosen
 * wait by scripting just the keys before it, then reads cells and attributes off the screen. Where
 * the closing key is scripted too, the call returns and the screen is compared with a copy taken
 * beforehand.
 */
#include "shell/info_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/startup.h"
#include "support/screen_text.h"

namespace orv {
namespace {

// Each call builds a new machine, so keys, beeps and selection don't carry over from one case to
// the next.
std::unique_ptr<test::Rig> StartedRig() {
  auto r = test::MakeRig();
  Startup(r->m);
  return r;
}

// Row 13 of the alphabet window from column 45 to 64 with these symbols in their columns.
std::string SymbolRow(const std::string& symbols) {
  std::string row;
  // The braces make a string of two characters, the symbol and a blank; with parentheses c would
  // be taken as a repeat count. Ten symbols fill the 20 columns exactly, and an eleventh would
  // make the unsigned 20 - row.size() wrap around.
  for (char c : symbols) row += std::string{c, ' '};
  return row + std::string(20 - row.size(), ' ');
}

struct AlphabetCase {
  const char* what;
  std::string symbols;             // the alphabet besides the space
  std::vector<std::string> pages;  // what row 13 shows at each wait, the last one included
};

TEST(ShowAlphabetTest, ListsTheAlphabetTenSymbolsAPage) {
  std::string abc23;
  for (char c = 'a'; c < 'a' + 23; ++c) abc23 += c;
  // Exactly ten symbols are followed by a second, blank page, while 23 split into 10, 10 and 3
  // with no page after the short one.
  const AlphabetCase cases[] = {
      {"two symbols", "01", {SymbolRow("01")}},
      {"one full page", "0123456789", {SymbolRow("0123456789"), SymbolRow("")}},
      {"23 symbols", abc23, {SymbolRow("abcdefghij"), SymbolRow("klmnopqrst"), SymbolRow("uvw")}},
      {"ascending from ! to }", "}!Aa0", {SymbolRow("!0Aa}")}},
  };
  for (const AlphabetCase& c : cases) {
    // Stop at each wait in turn (the script runs out there) and read the row.
    for (std::size_t page = 0; page < c.pages.size(); ++page) {
      // The exception cuts the call short, so each page starts over on a new rig and is reached by
      // that many Enters: two of them lead to "uvw".
      auto r = StartedRig();
      r->m.alphabet = CharSet::Of(c.symbols) | CharSet{' '};
      for (std::size_t i = 0; i < page; ++i) r->dev.Key(key::kEnter);
      EXPECT_THROW(ShowAlphabet(r->m), ScriptExhausted) << c.what;
      EXPECT_EQ(r->Cells(45, 13, 20), c.pages[page]) << c.what << ", page " << page + 1;
      // The selection has moved to the item by the time the window waits, not just after it
      // closes.
      EXPECT_EQ(r->m.optionsSel, 4);
    }
  }
}

TEST(ShowAlphabetTest, DrawsTheWindowAndTakesItAwayAgain) {
  auto r = StartedRig();
  r->m.alphabet = CharSet{' ', '0', '1'};
  EXPECT_THROW(ShowAlphabet(r->m), ScriptExhausted);
  EXPECT_EQ(r->Cells(34, 12, 32), "┌──────────────────────────────┐");
  EXPECT_EQ(r->Cells(34, 13, 32), "│Alfabeto: 0 1                 │");
  EXPECT_EQ(r->Cells(34, 14, 32), "└──────────────────────────────┘");
  for (int y = 12; y <= 14; ++y) EXPECT_TRUE(test::AttrsAre(r->screen(), 34, y, 32, kNormalAttr));

  // The first call ended by exception with its window still drawn, so the removal is checked on a
  // second rig.
  auto again = StartedRig();
  again->m.alphabet = CharSet{' ', '0', '1'};
  const Screen before = again->screen();
  again->dev.Key(key::kEsc);
  ShowAlphabet(again->m);
  EXPECT_EQ(again->screen().page, before.page);
}

TEST(ShowAlphabetTest, AFullPageWaitsForEnterAloneAndTheLastWaitTakesEsc) {
  auto r = StartedRig();
  r->m.alphabet = CharSet::Of(" 0123456789");
  // Ten symbols make two waits: the first refuses Esc and takes Enter, the second refuses x and
  // takes Esc.
  r->dev.Key(key::kEsc).Key(key::kEnter).Key('x').Key(key::kEsc);
  ShowAlphabet(r->m);
  EXPECT_EQ(r->dev.beeps(), 2) << "Esc at the full page and x at the end";
  EXPECT_EQ(r->dev.KeysLeft(), 0U);
}

TEST(ShowAlphabetTest, OnlyTheBlankShowsNothingAndWaitsForNoKey) {
  auto r = StartedRig();
  // The alphabet is left as Startup sets it; the test takes that to be the blank alone.
  const Screen before = r->screen();
  ShowAlphabet(r->m);  // a key read would throw: the script is empty
  EXPECT_EQ(r->m.optionsSel, 4);
  EXPECT_EQ(r->screen().page, before.page) << "even the highlight goes with the restore";
}

TEST(ShowAlphabetTest, AnAlphabetWithoutEvenTheBlankShowsTheEmptyWindow) {
  // The second set isn't empty, but its members lie outside ' ' to '}', so it must draw the same
  // row as the empty one. Unlike the blank alone, both sets open the window and wait for a key.
  for (const CharSet& alphabet : {CharSet{}, CharSet{'~', 0x80, 10}}) {
    auto r = StartedRig();
    r->m.alphabet = alphabet;
    EXPECT_THROW(ShowAlphabet(r->m), ScriptExhausted);
    EXPECT_EQ(r->Cells(34, 13, 32), "│Alfabeto:                     │");
  }
}

// The information window row by row, each value from column 25 in the 33 columns before the
// right border.
std::vector<std::string> InfoRows(const std::vector<std::string>& values) {
  // The values are matched to these labels by position, so a caller may pass at most seven.
  const char* labels[] = {
      "│            Archivo :", "│             Tamaño :", "│              Libre :",
      "│           Trayecto :", "│            Mascara :", "│Pos. Cabeza Lec-Esc :",
      "│    Pos. Cabeza Lec :"};
  std::vector<std::string> rows = {"┌───────────────────────────────────────────────────────┐"};
  for (std::size_t i = 0; i < values.size(); ++i) {
    // size() counts bytes, so the padding is right for ASCII values of up to 33 characters:
    // "sumar.tur" has 9 and gets 24 blanks.
    rows.push_back(std::string(labels[i]) + " " + values[i] +
                   std::string(33 - values[i].size(), ' ') + "│");
  }
  rows.push_back("└───────────────────────────────────────────────────────┘");
  return rows;
}

TEST(ShowInfoTest, AFreshStart) {
  auto r = StartedRig();
  EXPECT_THROW(ShowInfo(r->m), ScriptExhausted);
  const auto rows = InfoRows({"decimal.tur", "0 lineas", "2999 lineas", "", "", "500", "1"});
  // Seven values and two borders make nine rows, on screen rows 5 to 13.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(r->Cells(2, 5 + i, 57), rows[i]) << "row " << 5 + i;
    EXPECT_TRUE(test::AttrsAre(r->screen(), 2, 5 + i, 57, kNormalAttr)) << "row " << 5 + i;
  }
  EXPECT_EQ(r->m.optionsSel, 5);
}

TEST(ShowInfoTest, ShowsWhatTheMachineHolds) {
  auto r = StartedRig();
  MachineState& m = r->m;
  m.fileName = "sumar";
  // The free lines are 2999 less the count, so this is the full case and Libre must read 0.
  m.count = 2999;
  m.pathName = "/home/ana/maquinas/";
  m.maskName = "*.tur";
  m.head = 1000;
  m.pc = 2999;
  EXPECT_THROW(ShowInfo(m), ScriptExhausted);
  const auto rows = InfoRows(
      {"sumar.tur", "2999 lineas", "0 lineas", "/home/ana/maquinas/", "*.tur", "1000", "2999"});
  // The borders, rows[0] and rows[8], are left to the fresh-start test.
  for (int i = 1; i < 8; ++i) EXPECT_EQ(r->Cells(2, 5 + i, 57), rows[i]) << "row " << 5 + i;
}

TEST(ShowInfoTest, EnterOrEscTakesItAwayWithTheItemLeftHighlighted) {
  for (uint8_t close : {key::kEnter, key::kEsc}) {
    auto r = StartedRig();
    const Screen before = r->screen();
    // Neither x nor Down closes the window; each costs a beep, hence the two expected below.
    r->dev.Key('x').Ext(scan::kDown).Key(close);
    ShowInfo(r->m);
    EXPECT_EQ(r->dev.beeps(), 2);
    for (int y = 1; y <= 25; ++y) {
      // Row 8 carries the highlighted Información, so it can't equal the earlier copy and is
      // checked in parts below.
      if (y == 8) continue;
      EXPECT_EQ(r->Row(y), test::RowText(before, y)) << "row " << y;
    }
    EXPECT_EQ(r->Cells(2, 8, 49), test::CellsText(before, 2, 8, 49));
    EXPECT_EQ(r->Cells(51, 8, 11), "Información") << "its item, drawn before the screen was saved";
    EXPECT_TRUE(test::AttrsAre(r->screen(), 51, 8, 11, kHighlightAttr));
    EXPECT_TRUE(test::AttrsAre(r->screen(), 2, 5, 49, kNormalAttr));
  }
}

}  // namespace
}  // namespace orv
