/*
 * Checks the program listing from the text of one entry up to the full page: SlotText and
 * EntryText format an instruction, DrawListing lays out 80 slots from m.listTop, MarkEntry sets or
 * erases the marker beside a slot, and ClearWorkArea blanks the area inside the frame. The drawing
 * tests start from ListingRig, change listTop or some instructions, draw, and compare whole rows
 * or cells. Which columns a call leaves untouched matters as much as what it writes, because
 * listing and markers share the same rows.
 */
#include "editor/listing.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "shell/startup.h"
#include "support/screen_text.h"
#include "text/cp437.h"

namespace orv {
namespace {

struct EntryCase {
  int16_t number;
  Instruction ins;
  const char* shown;  // UTF-8, padded to the slot
};

// Short entries are padded to 14 columns but long ones are not cut, so goto -1000 at 5 comes out
// 15 wide. An op outside the known kinds shows as ? and its number, without symbol or target.
TEST(EntryTextTest, TheWordsOfEachKind) {
  const EntryCase cases[] = {
      {12, {OpGoto, 'z', 7}, "  12 goto 7   "},     {3, {OpIf, 'a', 9}, "   3 if a 9   "},
      {3, {OpIf, ' ', 10}, "   3 if   10  "},       {1, {OpRight, 0, 0}, "   1 right    "},
      {1, {OpLeft, 0, 0}, "   1 left     "},        {100, {OpHalt, 0, 0}, " 100 halt     "},
      {999, {OpWrite, 0xE1, 0}, " 999 write ß  "},  {2999, {OpIf, 'a', 2999}, "2999 if a 2999"},
      {5, {OpGoto, 0, -3}, "   5 goto -3  "},       {5, {OpGoto, 0, -1000}, "   5 goto -1000"},
      {5, {OpIf, 'x', -32768}, "   5 if x -32768"}, {7, {6, 'q', 3}, "   7 ?6       "},
      {7, {255, 0, 0}, "   7 ?255     "},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.shown);
    // The slot text is in code page 437, where ß is the single byte 0xE1, while the expected
    // strings are UTF-8.
    EXPECT_EQ(Cp437ToUtf8(SlotText(c.number, c.ins)), c.shown);
  }
  EXPECT_EQ(EntryText(12, {OpGoto, 0, 7}), "  12 goto 7") << "unpadded for the command line";
}

// The main screen with a program of `count` instructions, instruction i being goto i.
std::unique_ptr<test::Rig> ListingRig(int count) {
  auto r = test::MakeRig();
  Startup(r->m);
  // The whole table is filled whatever the count, so a listing that ran past count would show a
  // goto where a blank is expected.
  for (int i = 1; i <= ProgramCapacity; ++i) {
    r->m.program[i] = {OpGoto, 0, static_cast<int16_t>(i)};
  }
  r->m.count = static_cast<int16_t>(count);
  return r;
}

const std::string kSide = "║";

// A row of the work area inside the frame: five 14-column slots, each behind its marker column,
// and the three columns the listing never writes.
std::string ListingRow(const std::array<std::string, 5>& slots) {
  std::string row = kSide;
  for (const std::string& slot : slots) row += " " + slot;
  return row + "   " + kSide;
}

TEST(DrawListingTest, AnEmptyProgramIsEightyBlankSlots) {
  auto r = ListingRig(0);
  // Marks in every column the listing must leave alone: markers and columns 77 to 79.
  for (int16_t y = 4; y <= 19; ++y) WriteAt(r->m.con, 2, y, std::string(78, 'x'));
  DrawListing(r->m);
  const std::string blank(14, ' ');
  for (int y = 4; y <= 19; ++y) {
    std::string expected = ListingRow({blank, blank, blank, blank, blank});
    // The frame character takes several bytes in UTF-8 and the rest of the row one byte per
    // column, so column 2 is at index kSide.size() and column x lies x - 2 further on.
    for (int x : {2, 17, 32, 47, 62, 77, 78, 79}) expected[kSide.size() + x - 2] = 'x';
    EXPECT_EQ(r->Row(y), expected) << "row " << y;
  }
}

// From 81, the first column holds 81 to 96 and the second starts at 97. Instruction 100 is
// therefore in its fourth row, screen row 7, and row 8 shows where the program ends.
TEST(DrawListingTest, APageFromListTop) {
  auto r = ListingRig(100);
  r->m.listTop = 81;
  DrawListing(r->m);
  const std::string blank(14, ' ');
  EXPECT_EQ(r->Row(4), ListingRow({"  81 goto 81  ", "  97 goto 97  ", blank, blank, blank}));
  EXPECT_EQ(r->Row(7), ListingRow({"  84 goto 84  ", " 100 goto 100 ", blank, blank, blank}));
  EXPECT_EQ(r->Row(8), ListingRow({"  85 goto 85  ", blank, blank, blank, blank}))
      << "the slot after instruction 100 is blank";
  EXPECT_EQ(r->Row(19), ListingRow({"  96 goto 96  ", blank, blank, blank, blank}));
  EXPECT_EQ(r->m.con.window().x2, 80) << "drawn with the whole screen as the window";
}

// The other 79 slots of this page lie beyond the table and must come out blank.
TEST(DrawListingTest, TheLastInstructionsOfAFullTable) {
  auto r = ListingRig(ProgramCapacity);
  r->m.listTop = 2999;
  DrawListing(r->m);
  EXPECT_EQ(r->Cells(1, 4, 17), "║ 2999 goto 2999 ");
  EXPECT_EQ(r->Cells(3, 5, 14), std::string(14, ' '));
}

// Entries are drawn in order of number. Instruction 2 fills columns 3 to 18, then 18 starts at
// column 18 and its leading space replaces the last zero. Column 17 keeps its digit because the
// listing doesn't write marker columns itself.
TEST(DrawListingTest, LongEntriesRunIntoTheNextColumn) {
  auto r = ListingRig(80);
  r->m.program[1] = {OpGoto, 0, -1000};    // 15 characters: onto the next marker column
  r->m.program[2] = {OpGoto, 0, -10000};   // 16: onto the next entry's first column too
  r->m.program[66] = {OpIf, 'a', -10000};  // page column 5: up to column 78
  r->m.program[18].op = OpHalt;
  DrawListing(r->m);
  EXPECT_EQ(r->Cells(3, 4, 16), "   1 goto -1000 ");
  EXPECT_EQ(r->Cells(3, 5, 16), "   2 goto -1000 ") << "the 16th is overwritten by instruction 18";
  EXPECT_EQ(r->Cells(18, 5, 14), "  18 halt     ");
  EXPECT_EQ(r->Cells(63, 5, 18), "  66 if a -10000 ║");
}

TEST(MarkEntryTest, TheMarkerLeftOfTheSlot) {
  auto r = ListingRig(200);
  MachineState& m = r->m;
  m.listTop = 11;
  DrawListing(m);
  // On a page from 11, instruction 27 has k = 16 and so heads the second column, and 90 with k =
  // 79 takes the last slot.
  MarkEntry(m, 11, Mark::kDraw, kEditorMarker);
  MarkEntry(m, 27, Mark::kDraw, kRunMarker);
  MarkEntry(m, 90, Mark::kDraw, kEditorMarker);
  EXPECT_EQ(r->Cells(2, 4, 1), "→");
  EXPECT_EQ(r->Cells(17, 4, 1), "►");
  EXPECT_EQ(r->Cells(62, 19, 1), "→");
  MarkEntry(m, 11, Mark::kErase, kEditorMarker);
  EXPECT_EQ(r->Cells(2, 4, 1), " ");
  WriteAt(m.con, 32, 4, "x");
  MarkEntry(m, 43, Mark::kErase, kRunMarker);
  EXPECT_EQ(r->Cells(32, 4, 1), " ") << "an erase writes a space wherever it goes";

  DrawListing(m);
  EXPECT_EQ(r->Cells(17, 4, 1), "►") << "a redraw leaves the markers alone";

  const std::string frame = r->Row(3);
  // By the layout formula, 10 has k = -1 and would land on the frame in row 3, and 91 has k = 80
  // and would land at column 77, row 4. Those are the two places checked.
  MarkEntry(m, 10, Mark::kDraw, kEditorMarker);
  MarkEntry(m, 91, Mark::kDraw, kEditorMarker);
  EXPECT_EQ(r->Row(3), frame) << "an instruction off the page has no marker";
  EXPECT_EQ(r->Cells(77, 4, 1), " ");
}

TEST(ClearWorkAreaTest, BlanksInsideTheFrame) {
  auto r = ListingRig(80);
  MachineState& m = r->m;
  DrawListing(m);
  MarkEntry(m, 1, Mark::kDraw, kEditorMarker);
  // Leaves another colour set on purpose: the clearing has to use the normal one whatever was
  // current.
  HighlightColors(m.con);
  ClearWorkArea(m);
  const std::string inside = kSide + std::string(78, ' ') + kSide;
  for (int y = 4; y <= 19; ++y) {
    EXPECT_EQ(r->Row(y), inside) << "row " << y;
    EXPECT_TRUE(test::AttrsAre(r->screen(), 1, y, 80, kNormalAttr)) << "row " << y;
  }
  // Two opposite corners show that the clearing stopped short of the frame.
  EXPECT_EQ(r->Cells(1, 3, 2), "╔═");
  EXPECT_EQ(r->Cells(79, 20, 2), "═╝");
  // The window must be the full screen again afterwards, or later writes would be placed relative
  // to the work area.
  const Console::Window w = m.con.window();
  EXPECT_TRUE(w.x1 == 1 && w.y1 == 1 && w.x2 == 80 && w.y2 == 25);
  EXPECT_EQ(m.con.WhereX(), 1);
  EXPECT_EQ(m.con.WhereY(), 1);
}

}  // namespace
}  // namespace orv
