/*
 * Checks the one-line text editor by scripting keys, running it to its end with Enter or Esc, and
 * comparing the caller's text, the escape flag, the cursor and the cells on the screen. Most of
 * the rules stand in one table, which a single test runs with a new device and console for each
 * row. The separate tests cover what the table cannot express: suspending, narrower windows, and
 * the cursor shape and colours. The field starts at the cursor, so GoTo must come before
 * EditField, and the script must end the edit or the next read throws.
 */
#include "console/edit_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/scripted_device.h"
#include "support/screen_text.h"
#include "text/cp437.h"

namespace orv {
namespace {

constexpr KeyEvent kHome = Extended(scan::kHome);
constexpr KeyEvent kEnd = Extended(scan::kEnd);
constexpr KeyEvent kLeft = Extended(scan::kLeft);
constexpr KeyEvent kRight = Extended(scan::kRight);
constexpr KeyEvent kIns = Extended(scan::kIns);
constexpr KeyEvent kDel = Extended(scan::kDel);
constexpr KeyEvent kWordLeft = Extended(scan::kCtrlLeft);
constexpr KeyEvent kWordRight = Extended(scan::kCtrlRight);
constexpr KeyEvent kBack = Plain(key::kBackspace);
constexpr KeyEvent kEnter = Plain(key::kEnter);
constexpr KeyEvent kEsc = Plain(key::kEsc);
constexpr KeyEvent kCtrlT = Plain(key::Ctrl('T'));
constexpr KeyEvent kCtrlQ = Plain(key::Ctrl('Q'));
// The cast keeps bytes from 0x80 up positive where char is signed.
constexpr KeyEvent P(char c) { return Plain(static_cast<uint8_t>(c)); }

constexpr int kRow = 14;

struct EditCase {
  const char* name;
  std::string start;  // CP437
  int startPos;       // reached with Home and Right before the keys; 0: where the field starts
  std::vector<KeyEvent> keys;
  std::string text;    // the caller's text afterwards, CP437
  // Counted from 1 at the field's first cell, so behind "abc" it is 4.
  int pos;             // the cursor's place in the field afterwards
  std::string screen;  // UTF-8, 20 columns from the field's first; the row was all dots before
  bool escaped = false;
  // The last three members have defaults, so a row names them only when it needs others; being
  // positional, a row that sets the column must also give escaped and maxLen.
  int16_t maxLen = 20;
  int column = 10;
};

// Fills the expected text up to 20 columns with the dots that were there before. It counts glyphs
// by skipping UTF-8 continuation bytes: "⌂Çó" is seven bytes but three glyphs and gets 17 dots.
// Blanks at the end of shown stand for cells the field has erased. More than 20 glyphs would make
// the count negative, and the cast would turn it into a huge length.
std::string Dots(std::string shown) {
  int glyphs = 0;
  for (unsigned char c : shown) glyphs += (c & 0xC0) != 0x80;
  return shown + std::string(static_cast<std::size_t>(20 - glyphs), '.');
}

// The blanks in the expected screens tell how far a key repaints. Backspace in "abcd" leaves "acd"
// and one blank, the cell freed. Ctrl+T goes one cell further: "one two six" has 11 characters,
// and 12 cells are rewritten, "one six" and five blanks; even behind "ab", where it removes
// nothing, it blanks the next cell. Ctrl+Q takes the following key whatever it is, so in its Enter
// case a second Enter is needed to finish.
const EditCase kEditCases[] = {
    {"the cursor starts behind the text", "abc", 0, {kEnter}, "abc", 4, Dots("abc")},
    {"word left over one space", "abc def", 7, {kWordLeft, kEnter}, "abc def", 5, Dots("abc def")},
    {"word left to the first word",
     "abc def",
     5,
     {kWordLeft, kEnter},
     "abc def",
     1,
     Dots("abc def")},
    {"word right", "abc def", 1, {kWordRight, kEnter}, "abc def", 5, Dots("abc def")},
    {"word right off the last word",
     "abc def",
     5,
     {kWordRight, kEnter},
     "abc def",
     8,
     Dots("abc def")},
    {"word left past two leading spaces",
     "  abc",
     3,
     {kWordLeft, kEnter},
     "  abc",
     1,
     Dots("  abc")},
    {"word left past one leading space", " abc", 2, {kWordLeft, kEnter}, " abc", 1, Dots(" abc")},
    {"word left from a space", "ab  cd", 4, {kWordLeft, kEnter}, "ab  cd", 1, Dots("ab  cd")},
    {"word moves at the ends", "ab", 1, {kWordLeft, kEnd, kWordRight, kEnter}, "ab", 3, Dots("ab")},
    {"Ctrl+T removes a word and its space",
     "one two six",
     5,
     {kCtrlT, kEnter},
     "one six",
     5,
     Dots("one six     ")},
    {"Ctrl+T removes a run of spaces", "ab   cd", 3, {kCtrlT, kEnter}, "abcd", 3, Dots("abcd    ")},
    {"Ctrl+T behind the text", "ab", 3, {kCtrlT, kEnter}, "ab", 3, Dots("ab ")},
    {"Ctrl+Q and n", "abc", 1, {kCtrlQ, P('n'), kEnter}, "abc", 1, Dots("abc")},
    {"Ctrl+Q uses up an Enter",
     "abc",
     2,
     {kCtrlQ, kEnter, P('x'), kEnter},
     "axbc",
     3,
     Dots("axbc")},
    {"Ctrl+Q and Y empties the field", "abc", 1, {kCtrlQ, P('Y'), kEnter}, "", 1, Dots("   ")},
    {"Ctrl+Q and y cuts from the cursor", "abc", 2, {kCtrlQ, P('y'), kEnter}, "a", 2, Dots("a  ")},
    {"Ctrl+Q behind the text", "abc", 4, {kCtrlQ, P('y'), kEnter}, "abc", 4, Dots("abc")},
    {"Backspace at the start", "abc", 1, {kBack, kEnter}, "abc", 1, Dots("abc")},
    {"Backspace", "abcd", 3, {kBack, kEnter}, "acd", 2, Dots("acd ")},
    {"Backspace to the start of a field in the first column",
     "abc",
     0,
     {kBack, kBack, kBack, kBack, P('x'), kEnter},
     "x",
     2,
     Dots("x  "),
     false,
     20,
     1},
    {"Del behind the text", "abc", 4, {kDel, kEnter}, "abc", 4, Dots("abc")},
    {"Del at the start", "abc", 1, {kDel, kEnter}, "bc", 1, Dots("bc ")},
    {"insert in the middle", "ac", 2, {P('b'), kEnter}, "abc", 3, Dots("abc")},
    {"a full field takes no more", "abc", 1, {P('x'), kEnter}, "abc", 1, Dots("abc"), false, 3},
    {"overwrite in a full field",
     "abc",
     1,
     {kIns, P('x'), P('y'), kEnter},
     "xyc",
     3,
     Dots("xyc"),
     false,
     3},
    {"overwrite behind a full text",
     "abc",
     4,
     {kIns, P('z'), kEnter},
     "abc",
     4,
     Dots("abc"),
     false,
     3},
    {"overwrite behind a shorter text appends",
     "ab",
     3,
     {kIns, P('c'), kEnter},
     "abc",
     4,
     Dots("abc"),
     false,
     5},
    {"overwrite in the middle", "abcd", 2, {kIns, P('X'), kEnter}, "aXcd", 3, Dots("aXcd")},
    {"Ins twice inserts again", "ac", 2, {kIns, kIns, P('b'), kEnter}, "abc", 3, Dots("abc")},
    {"a long text is cut, Enter keeps the cut",
     "abcdef",
     0,
     {kEnter},
     "abc",
     4,
     Dots("abc"),
     false,
     3},
    {"a long text is cut, Esc keeps the caller's",
     "abcdef",
     0,
     {kEsc},
     "abcdef",
     4,
     Dots("abc"),
     true,
     3},
    {"Esc leaves the text as it was", "abc", 0, {P('d'), kEsc}, "abc", 5, Dots("abcd"), true},
    {"keys the field does not know",
     "ab",
     0,
     {Plain(164), Plain(163), Plain(key::kTab), Extended(scan::F(2)), Extended(scan::Alt('x')),
      Extended(scan::kUp), kEnter},
     "ab",
     3,
     Dots("ab")},
    {"the top of the printable range",
     "",
     0,
     {Plain(127), Plain(128), Plain(162), kEnter},
     "\x7F\x80\xA2",
     4,
     Dots("⌂Çó")},
    {"Left, Right, Home and End",
     "abc",
     1,
     {kLeft, kEnd, kRight, kHome, kRight, kEnter},
     "abc",
     2,
     Dots("abc")},
    {"column 70 holds ten characters",
     "",
     0,
     {P('a'), P('b'), P('c'), P('d'), P('e'), P('f'), P('g'), P('h'), P('i'), P('j'), P('k'),
      kEnter},
     "abcdefghij",
     11,
     "abcdefghij.",
     false,
     30,
     70},
    {"column 80 holds none", "xy", 0, {P('a'), kEnter}, "", 1, ".", false, 30, 80},
};

TEST(EditFieldTest, KeysAndWhatTheyWrite) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.name);
    ScriptedDevice dev;
    Console con(dev);
    NormalColors(con);
    WriteAt(con, 1, kRow, std::string(80, '.'));
    // Position 5 is Home and four times Right. With 0 no key is added, which leaves the cursor
    // where the field itself puts it.
    if (c.startPos > 0) {
      dev.Key(kHome);
      for (int i = 1; i < c.startPos; ++i) dev.Key(kRight);
    }
    for (const KeyEvent& k : c.keys) dev.Key(k);
    con.GoTo(c.column, kRow);
    std::string text = c.start;
    // Starts as the opposite of the expected value, so an edit that never sets the flag fails.
    bool escaped = !c.escaped;
    EditField(con, text, c.maxLen, escaped);
    // Both sides are converted so that a failure prints readable letters instead of CP437 bytes.
    EXPECT_EQ(Cp437ToUtf8(text), Cp437ToUtf8(c.text));
    EXPECT_EQ(escaped, c.escaped);
    EXPECT_EQ(con.WhereX() - c.column + 1, c.pos);
    EXPECT_EQ(con.WhereY(), kRow);
    // Stops at the edge of the screen: a field in column 70 has 11 cells to compare and one in
    // column 80 a single cell, which is why those two rows give their screens without Dots.
    EXPECT_EQ(test::CellsText(con.screen(), c.column, kRow, std::min(20, 81 - c.column)), c.screen);
    // The cells left of the field must still be dots, which catches a Backspace that goes too far.
    EXPECT_EQ(test::CellsText(con.screen(), 1, kRow, c.column - 1),
              std::string(static_cast<std::size_t>(c.column - 1), '.'));
    EXPECT_EQ(dev.beeps(), 0);
    EXPECT_EQ(dev.KeysLeft(), 0u);
  }
}

// The field has no use for Ctrl-Z: it suspends the program and the edit goes on as it was.
TEST(EditFieldTest, CtrlZSuspendsAndTheEditGoesOn) {
  ScriptedDevice dev;
  Console con(dev);
  // The letters on both sides of Ctrl-Z show that the text and the cursor come through the
  // suspension.
  dev.Key(P('a')).Key(Plain(key::Ctrl('Z'))).Key(P('b')).Key(kEnter);
  con.GoTo(10, kRow);
  std::string text;
  bool escaped = true;
  EditField(con, text, 20, escaped);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(dev.suspends(), 1);
  EXPECT_EQ(dev.beeps(), 0);
}

TEST(EditFieldTest, TheWindowNarrowsTheField) {
  ScriptedDevice dev;
  Console con(dev);
  con.SetWindow(21, 1, 40, 25);  // 20 columns wide
  con.GoTo(11, kRow);            // screen column 31
  dev.Type("abcdefghijkl").Key(kEnter);
  std::string text;
  bool escaped = true;
  EditField(con, text, 30, escaped);
  // Window columns 11 to 20 are ten cells, and one stays free for the cursor behind the text. That
  // leaves nine characters, whatever the 30 allowed by the caller, and "jkl" is dropped.
  EXPECT_EQ(text, "abcdefghi");
  EXPECT_FALSE(escaped);
  EXPECT_EQ(test::CellsText(con.screen(), 31, kRow, 10), "abcdefghi ");
  // The last column of the window, the cell kept for the cursor.
  EXPECT_EQ(con.WhereX(), 20);
}

// A field in the first column of a narrower window: Backspace works back to the field's first
// cell, and the cell left of the window is never touched.
TEST(EditFieldTest, BackspaceAtTheWindowsLeftEdge) {
  ScriptedDevice dev;
  Console con(dev);
  WriteAt(con, 1, kRow, std::string(80, '.'));
  con.SetWindow(21, 1, 40, 25);
  con.GoTo(1, kRow);
  // Two Backspaces remove "b" and "a"; the third finds the cursor at the start and must do
  // nothing.
  dev.Key(kBack).Key(kBack).Key(kBack).Type("c").Key(kEnter);
  std::string text = "ab";
  bool escaped = true;
  EditField(con, text, 30, escaped);
  EXPECT_EQ(text, "c");
  EXPECT_FALSE(escaped);
  // Screen columns 20 to 23: the dot left of the window, the new "c", the blank where "b" stood,
  // and a dot the field never reached.
  EXPECT_EQ(test::CellsText(con.screen(), 20, kRow, 4), ".c .");
  EXPECT_EQ(con.WhereX(), 2);
  EXPECT_EQ(dev.KeysLeft(), 0u);
}

TEST(EditFieldTest, LeavesCursorShapeAndColoursAlone) {
  ScriptedDevice dev;
  Console con(dev);
  HighlightColors(con);
  CursorOff(con);
  con.GoTo(5, 5);
  dev.Type("ab").Key(kEnter);
  std::string text = "x";
  bool escaped = false;
  EditField(con, text, 5, escaped);
  EXPECT_EQ(text, "xab");
  EXPECT_FALSE(con.screen().cursorVisible);
  EXPECT_EQ(con.Attribute(), kHighlightAttr);
  // The "x" that was in the text beforehand is drawn in the current colours too, not only the two
  // letters typed.
  EXPECT_TRUE(test::AttrsAre(con.screen(), 5, 5, 3, kHighlightAttr));
}

}  // namespace
}  // namespace orv
