/*
 * Drives a Console over a scripted device and checks the cells, attributes and cursor that result,
 * so no real terminal is needed. Apart from the code page test at the end, each test builds a
 * fresh ConsoleRig, acts through its console and reads the screen back, with columns and rows
 * counted from 1. Text goes in as CP437 bytes and is compared as UTF-8. The keyboard test scripts
 * its keys on the device before reading them.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "console/screen.h"
#include "support/screen_text.h"
#include "text/cp437.h"

namespace orv {
namespace {

using test::CellsText;
using test::RowText;

// The device is declared before the console because members are built in order and con is built
// from dev.
struct ConsoleRig {
  ScriptedDevice dev;
  Console con{dev};
  const Screen& s() const { return con.screen(); }
};

struct WriteCase {
  const char* name;
  int16_t x, y;
  std::string text;
  // Where a probe character lands: (col, row, glyph); then the cursor.
  int probeX, probeY;
  // One cell as UTF-8, although the text written is CP437: byte 0x1E is expected back as "▲".
  const char* probe;
  int cursorX, cursorY;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteAtTest : public testing::TestWithParam<WriteCase> {};

// The cursor is parked at 7,7 first, so a write that starts off the screen shows itself as
// ignored: the probe cell is blank and the cursor still at 7,7.
TEST_P(WriteAtTest, DrawsByTheWriteRules) {
  const WriteCase& c = GetParam();
  ConsoleRig r;
  r.con.GoTo(7, 7);
  WriteAt(r.con, c.x, c.y, c.text);
  EXPECT_EQ(CellsText(r.s(), c.probeX, c.probeY, 1), c.probe);
  EXPECT_EQ(r.s().cursorX, c.cursorX);
  EXPECT_EQ(r.s().cursorY, c.cursorY);
}

// In the backspace case "a" lands in column 10 and "b" in 11, the cursor goes on to 12 and comes
// back to 11, and the "b" stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteAtTest,
    testing::Values(
        WriteCase{"OffLeft", 0, 5, "x", 1, 5, " ", 7, 7}, WriteCase{"OffRight", 81, 5, "x", 80, 5, " ", 7, 7},
        WriteCase{"OffTop", 5, 0, "x", 5, 1, " ", 7, 7}, WriteCase{"OffBottom", 5, 26, "x", 5, 25, " ", 7, 7},
        WriteCase{"WrapsAtColumn80", 80, 5, "ab", 1, 6, "b", 2, 6},
        WriteCase{"EightyOneCharacters", 1, 1, std::string(80, '-') + "z", 1, 2, "z", 2, 2},
        WriteCase{"EmptyTextMovesTheCursorOnly", 12, 9, "", 12, 9, " ", 12, 9},
        WriteCase{"GlyphsOfControlBytes", 3, 3, "\x10\x18\x19\x1A\x1B\x1E", 8, 3, "▲", 9, 3},
        WriteCase{"BackspaceMovesLeftErasingNothing", 10, 4, "ab\x08", 11, 4, "b", 11, 4},
        WriteCase{"CarriageReturnToFirstColumn", 10, 4, "ab\r", 10, 4, "a", 1, 4},
        WriteCase{"LineFeedOneRowDown", 10, 4, "a\n", 11, 5, " ", 11, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleTest, WritingPastTheLastCellScrollsTheWindow) {
  ConsoleRig r;
  WriteAt(r.con, 1, 1, "top");
  WriteAt(r.con, 1, 25, "bottom");
  r.con.TextBackground(1);
  WriteAt(r.con, 80, 25, "Z");  // the last cell: the cursor moves below the window
  EXPECT_EQ(CellsText(r.s(), 1, 24, 6), "bottom");
  EXPECT_EQ(CellsText(r.s(), 80, 24, 1), "Z");
  EXPECT_EQ(CellsText(r.s(), 1, 1, 3), "   ");
  // Background 1 is the high digit and the untouched foreground 7 the low one.
  EXPECT_EQ(r.s().AttrAt(1, 25), 0x17) << "the new bottom row takes the current attribute";
  EXPECT_EQ(r.s().cursorX, 1);
  EXPECT_EQ(r.s().cursorY, 25);
}

TEST(ConsoleTest, WindowConfinesWritingClearingAndScrolling) {
  ConsoleRig r;
  r.con.SetWindow(16, 6, 20, 7);
  EXPECT_EQ(r.con.WhereX(), 1);
  EXPECT_EQ(r.s().cursorX, 16);
  r.con.Write("abcdefghijkl");  // 5 + 5 fill the window, the last two scroll it
  // The read starts one column left of the window and ends one right of it, so a scroll that
  // spilled past the edges would show. "abcde" has scrolled away, "fghij" has moved up and "kl"
  // follows.
  EXPECT_EQ(CellsText(r.s(), 15, 6, 7), " fghij ");
  EXPECT_EQ(CellsText(r.s(), 16, 7, 5), "kl   ");
  EXPECT_EQ(r.con.WhereX(), 3);
  EXPECT_EQ(r.con.WhereY(), 2);
  r.con.GoTo(6, 1);  // outside the window: ignored
  EXPECT_EQ(r.con.WhereX(), 3);
  r.con.ClearWindow();
  EXPECT_EQ(CellsText(r.s(), 16, 6, 5), "     ");
  EXPECT_EQ(r.s().cursorX, 16);
  r.con.SetWindow(5, 5, 4, 9);  // empty: ignored
  EXPECT_EQ(r.con.window().x1, 16);
  FullWindow(r.con);
  EXPECT_EQ(r.con.window().x2, 80);
  EXPECT_EQ(r.s().cursorX, 1);
  EXPECT_EQ(r.s().cursorY, 1);
}

TEST(ConsoleTest, ClearToEndOfLineKeepsTheCursor) {
  ConsoleRig r;
  WriteAt(r.con, 1, 3, std::string(80, 'x'));
  r.con.GoTo(78, 3);
  r.con.ClearToEndOfLine();
  // Columns 76 and 77 keep their x; 78, the cursor's own column, is cleared with the rest.
  EXPECT_EQ(CellsText(r.s(), 76, 3, 5), "xx   ");
  EXPECT_EQ(r.s().cursorX, 78);
}

TEST(ConsoleTest, IntegersAreRightAlignedAndNeverCut) {
  ConsoleRig r;
  r.con.GoTo(1, 1);
  r.con.WriteInt(12, 4);
  r.con.WriteInt(-7, 3);
  r.con.WriteInt(123456, 4);
  // Widths 4 and 3 pad to "  12" and " -7"; 123456 needs six columns and takes them despite its
  // width of 4, 13 in all.
  EXPECT_EQ(CellsText(r.s(), 1, 1, 13), "  12 -7123456");
}

TEST(ConsoleTest, ColoursGiveTheTwoAttributes) {
  ConsoleRig r;
  r.con.TextColor(0x8F);  // blink is cleared by the text colour
  NormalColors(r.con);
  EXPECT_EQ(r.con.Attribute(), kNormalAttr);
  HighlightColors(r.con);
  EXPECT_EQ(r.con.Attribute(), kHighlightAttr);
}

TEST(ConsoleTest, CursorShapes) {
  ConsoleRig r;
  CursorOff(r.con);
  EXPECT_FALSE(r.s().cursorVisible);
  CursorOn(r.con);
  EXPECT_TRUE(r.s().cursorVisible);
}

TEST(ConsoleTest, RestoreBringsBackEveryCellAndAttribute) {
  ConsoleRig r;
  NormalColors(r.con);
  r.con.ClearWindow();
  HighlightColors(r.con);
  WriteAt(r.con, 1, 2, "Archivo");
  ScreenImage image{};
  SaveScreen(r.con.Page(), image);
  NormalColors(r.con);
  WriteAt(r.con, 10, 13, "┌───┐"_cp437);
  // The same letters again in the other colours, so that at this spot only the attribute can prove
  // the restore.
  WriteAt(r.con, 1, 2, "Archivo");
  const int cx = r.s().cursorX;
  RestoreScreen(r.con.Page(), image);
  EXPECT_EQ(RowText(r.s(), 13), std::string(80, ' '));
  EXPECT_EQ(r.s().AttrAt(1, 2), kHighlightAttr);
  EXPECT_EQ(r.s().cursorX, cx) << "a restore leaves the cursor where the drawing left it";
  EXPECT_EQ(r.con.Attribute(), kNormalAttr);
}

TEST(ConsoleTest, ExtendedKeyIsReadAsZeroThenScanCode) {
  ConsoleRig r;
  r.dev.Ext(scan::kUp).Key('x');
  EXPECT_EQ(r.con.ReadKey(), 0);
  // The scan code is still to be read after the 0, so it counts as a key waiting.
  EXPECT_TRUE(r.con.KeyPressed());
  EXPECT_EQ(r.con.ReadKey(), scan::kUp);
  EXPECT_EQ(r.con.ReadKey(), 'x');
  EXPECT_FALSE(r.con.KeyPressed());
  EXPECT_THROW(r.con.ReadKey(), ScriptExhausted);
}

TEST(Cp437Test, LiteralsAndConversionsAgree) {
  constexpr auto box = "┌─┐│└┘╔═╗║╚╝►▲→←↑↓√ñá"_cp437;
  EXPECT_EQ(box.view(), "\xDA\xC4\xBF\xB3\xC0\xD9\xC9\xCD\xBB\xBA\xC8\xBC\x10\x1E\x1A\x1B\x18\x19\xFB\xA4\xA0");
  EXPECT_EQ(Cp437ToUtf8(box), "┌─┐│└┘╔═╗║╚╝►▲→←↑↓√ñá");
  // "€" has no CP437 byte and becomes "?".
  EXPECT_EQ(Utf8ToCp437("año €"), "a\xA4o ?");
  for (int b = 0; b < 256; ++b) {
    if (b == 0 || b == 0xFF) continue;  // both are drawn as blanks and read back as other bytes
    const auto back = Cp437FromUnicode(kCp437Glyph[b]);
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
}

}  // namespace
}  // namespace orv
