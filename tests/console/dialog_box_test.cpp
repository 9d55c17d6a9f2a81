/*
 * Checks the two framed boxes of the program: the message, which waits for Enter and then puts the
 * screen back, and the prompt, which only draws and returns. Both are drawn over a screen full of
 * dots, so whole rows can be compared and a cell changed outside the box shows up. The message box
 * is handed a buffer owned by the rig for the screen it covers. Keys must be in the script before
 * the call, because a read from an empty script throws.
 */
#include "console/dialog_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/scripted_device.h"
#include "support/screen_text.h"
#include "text/cp437.h"

namespace orv {
namespace {

struct BoxRig {
  ScriptedDevice dev;
  Console con{dev};
  ScreenImage dialogSave{};
  // Row 25 gets one dot fewer than the others: a character in the last cell would scroll the
  // screen up. FullWindow then takes the cursor home.
  BoxRig() {
    NormalColors(con);
    // A busy screen, so that every cell a box leaves alone shows.
    for (int16_t y = 1; y <= 25; ++y) WriteAt(con, 1, y, std::string(y == 25 ? 79 : 80, '.'));
    FullWindow(con);
  }
  std::string Cells(int x, int y, int n) const { return test::CellsText(con.screen(), x, y, n); }
};

// inner counts columns. The line glyph takes three bytes in UTF-8, so it is appended as a string,
// not repeated as a single char.
std::string Bottom(int inner) {
  std::string s = "└";
  for (int i = 0; i < inner; ++i) s += "─";
  return s + "┘";
}

std::string Top(int inner) {
  std::string s = "┌";
  for (int i = 0; i < inner; ++i) s += "─";
  return s + "┐";
}

// The longest message of the program: with the ending it fills the box up to its right bar.
constexpr auto kLongest = "no hay instrucción HALT,"_cp437;
// The ending "<RETURN> para  continuar " takes 25 columns, and 24 + 25 = 49 is the whole inside of
// the box.
static_assert(kLongest.size() == 24);

struct MessageCase {
  std::string_view text;  // CP437
  std::string middle;     // row 14, columns 10 to 60
};

TEST(MessageBoxTest, DrawsTheMessageAndItsEnding) {
  const MessageCase cases[] = {
      {"HALT,", "│HALT,<RETURN> para  continuar " + std::string(19, ' ') + "│"},
      {"Fuera de la cinta, ", "│Fuera de la cinta, <RETURN> para  continuar      │"},
      {kLongest, "│no hay instrucción HALT,<RETURN> para  continuar │"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(Cp437ToUtf8(c.text));
    BoxRig r;
    // No Enter in the script: the box is still up when the read finds the script empty.
    EXPECT_THROW(MessageBox(r.con, r.dialogSave, c.text), ScriptExhausted);
    EXPECT_EQ(r.Cells(1, 12, 80), std::string(80, '.'));
    // Nine dots, 51 columns of box and 20 dots make the 80 of the row, so the box stands in
    // columns 10 to 60.
    EXPECT_EQ(r.Cells(1, 13, 80), std::string(9, '.') + Top(49) + std::string(20, '.'));
    EXPECT_EQ(r.Cells(1, 14, 80), std::string(9, '.') + c.middle + std::string(20, '.'));
    EXPECT_EQ(r.Cells(1, 15, 80), std::string(9, '.') + Bottom(49) + std::string(20, '.'));
    EXPECT_EQ(r.Cells(1, 16, 80), std::string(80, '.'));
  }
}

TEST(MessageBoxTest, OnlyEnterClosesItAndTheScreenComesBack) {
  BoxRig r;
  HighlightColors(r.con);
  WriteAt(r.con, 20, 14, "lit");
  NormalColors(r.con);
  r.con.GoTo(7, 3);
  r.con.SetCursorVisible(false);
  ScreenImage before;
  SaveScreen(r.con.Page(), before);
  r.dev.Key(key::kEsc).Ext(scan::kUp).Ext(scan::kDown).Key('x').Key(key::kEnter);
  MessageBox(r.con, r.dialogSave, "HALT,");
  // Esc, Up, Down and x are refused with one beep each; an arrow key beeps once although it is
  // read as two bytes.
  EXPECT_EQ(r.dev.beeps(), 4);
  EXPECT_EQ(r.dev.KeysLeft(), 0u);
  EXPECT_EQ(0, std::memcmp(r.con.Page(), before.data(), before.size()));
  EXPECT_TRUE(test::AttrsAre(r.con.screen(), 20, 14, 3, kHighlightAttr));
  EXPECT_FALSE(r.con.screen().cursorVisible);
  EXPECT_EQ(r.con.Attribute(), kNormalAttr);
}

struct PromptCase {
  std::string_view label;
  bool wide;
  std::string middle;  // row 14 from column 4 to the closing bar
};

TEST(PromptBoxTest, DrawsTheLabelAndItsRunOfBlanks) {
  const std::string label29(29, 'n');
  const std::string label31(31, 'n');
  const PromptCase cases[] = {
      {"Tray.:", true, "│Tray.:" + std::string(43, ' ') + "│"},
      {"Mascara  :", true, "│Mascara  :" + std::string(39, ' ') + "│"},
      {"File Name :", false, "│File Name :" + std::string(18, ' ') + "│"},
      {label29, false, "│" + label29 + "│"},
      {label31, false, "│" + label31 + "│"},  // the bar is pushed past the corners
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(std::string(c.label));
    BoxRig r;
    PromptBox(r.con, c.label, c.wide);
    const int inner = c.wide ? 49 : 29;
    EXPECT_EQ(r.Cells(1, 13, 80),
              "..." + Top(inner) + std::string(static_cast<std::size_t>(75 - inner), '.'));
    // A label is CP437, one byte to a column, so its size is its width. The 31 characters of
    // label31 put the closing bar in column 36, while the corners stay in column 34.
    const int n =
        static_cast<int>(c.label.size()) < inner ? inner : static_cast<int>(c.label.size());
    EXPECT_EQ(r.Cells(1, 14, 80),
              "..." + c.middle + std::string(static_cast<std::size_t>(75 - n), '.'));
    EXPECT_EQ(r.Cells(1, 15, 80),
              "..." + Bottom(inner) + std::string(static_cast<std::size_t>(75 - inner), '.'));
    EXPECT_EQ(r.con.WhereX(), 4 + inner + 2) << "the cursor stands behind the bottom line";
    EXPECT_EQ(r.con.WhereY(), 15);
    // A read shows the page before it waits, so a count of 0 means that no read took place.
    EXPECT_EQ(r.dev.presents(), 0) << "it reads no key";
  }
}

TEST(MessageBoxTest, AClickAnywhereIsEnter) {
  BoxRig r;
  // The bottom right cell of the screen, well outside the box: the place of the click does not
  // matter.
  r.dev.Key(PointerAt(Pointer::kClick, 80, 25));
  MessageBox(r.con, r.dialogSave, "no tal archivo,");
  // This cell holds the box's top left corner while the box is up.
  EXPECT_EQ(r.Cells(10, 13, 1), ".") << "the screen is back";
  EXPECT_EQ(r.dev.beeps(), 0);
}

}  // namespace
}  // namespace orv
