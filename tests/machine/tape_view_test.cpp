/*
 * Checks the part of the machine that shows the tape: 40 cells on the odd columns 1 to 79 of row
 * 22, with the head marker below them on row 24. ResetMachine sets up and draws this view,
 * UpdateTapeView scrolls it after a head move and draws the marker, and RedrawTape writes the
 * cells alone. Throughout, headColumn must equal 1 + 2 * (head - tapeLeft).
 */
#include "machine/tape_view.h"

#include <gtest/gtest.h>

#include "machine/reset_machine.h"
#include "support/screen_text.h"
#include "text/cp437.h"

namespace orv {
namespace {

// The fields are given other values first, so the test tells what a reset restores, such as speed
// and traceOn, from what it keeps: the file name, jumpError and the program's slots, which count 0
// merely puts out of use.
TEST(ResetMachineTest, GivesTheStartValuesAndDrawsTheView) {
  auto r = test::MakeRig();
  MachineState& m = r->m;
  m.program[1] = {OpWrite, 'a', 9};
  m.count = 1;
  m.traceOn = true;
  m.speed = 1;
  m.fileName = "keep";
  m.jumpError = true;
  NormalColors(m.con);
  ResetMachine(m);
  EXPECT_EQ(m.count, 0);
  EXPECT_EQ(m.program[1].symbol, 'a') << "the table's slots are left alone";
  EXPECT_EQ(m.head, 500);
  EXPECT_EQ(m.headColumn, 41);
  EXPECT_EQ(m.tapeLeft, 480);
  EXPECT_EQ(m.pc, 1);
  EXPECT_EQ(m.cursor, 1);
  EXPECT_EQ(m.listTop, 1);
  EXPECT_EQ(m.speed, 3);
  EXPECT_FALSE(m.traceOn);
  EXPECT_FALSE(m.checked);
  EXPECT_TRUE(m.saved);
  EXPECT_TRUE(m.jumpError);
  EXPECT_EQ(m.fileName, "keep");
  EXPECT_EQ(m.alphabet, CharSet{' '});
  EXPECT_EQ(m.tape[1], ' ');
  EXPECT_EQ(m.tape[1000], ' ');
  EXPECT_EQ(r->Row(21), "─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬");
  EXPECT_EQ(r->Row(22), " │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │");
  EXPECT_EQ(r->Row(23), "─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴");
  EXPECT_EQ(r->Row(24), std::string(40, ' ') + "▲" + std::string(39, ' '));
}

// Moves the head one cell the way Step does and brings the view up to date.
void MoveHead(MachineState& m, int delta) {
  // Must come before headColumn changes, or the old marker would stay on the screen beside the new
  // one.
  WriteAt(m.con, m.headColumn, kHeadRow, " ");
  m.head = static_cast<int16_t>(m.head + delta);
  // May leave the view for a moment, as -1 or 81, until UpdateTapeView scrolls. Nothing here
  // checks the tape's ends, so callers keep the head within 1 to TapeCapacity.
  m.headColumn = static_cast<int16_t>(m.headColumn + 2 * delta);
  UpdateTapeView(m);
}

TEST(UpdateTapeViewTest, ScrollsByOneCellAtEitherEdge) {
  auto r = test::MakeRig();
  MachineState& m = r->m;
  ResetMachine(m);
  // Neighbouring cells get different letters, so a view that is off by one cell shows the wrong
  // one.
  for (int i = 1; i <= TapeCapacity; ++i) m.tape[i] = static_cast<uint8_t>('a' + i % 26);
  RedrawTape(m);
  for (int i = 0; i < 20; ++i) MoveHead(m, -1);  // to cell 480, the view's first
  EXPECT_EQ(m.headColumn, 1);
  EXPECT_EQ(m.tapeLeft, 480);
  MoveHead(m, -1);
  EXPECT_EQ(m.headColumn, 1);
  EXPECT_EQ(m.tapeLeft, 479);
  EXPECT_EQ(r->Cells(1, 22, 1), std::string(1, static_cast<char>('a' + 479 % 26)));
  EXPECT_EQ(r->Cells(3, 22, 1), std::string(1, static_cast<char>('a' + 480 % 26)));
  EXPECT_EQ(r->Cells(1, 24, 3), "▲  ");

  // The view starts at 479 here, so 39 moves reach its last cell, 518, and the fortieth scrolls it
  // by one.
  for (int i = 0; i < 40; ++i) MoveHead(m, +1);  // 519 is the last cell of a view from 480
  EXPECT_EQ(m.head, 519);
  EXPECT_EQ(m.tapeLeft, 480);
  EXPECT_EQ(m.headColumn, 79);
  EXPECT_EQ(r->Cells(78, 24, 3), " ▲ ");
  EXPECT_EQ(r->Row(24).find("▲"), r->Row(24).rfind("▲")) << "one head marker only";
}

TEST(UpdateTapeViewTest, TheViewStaysInsideTheTape) {
  auto r = test::MakeRig();
  MachineState& m = r->m;
  ResetMachine(m);
  while (m.head > 1) MoveHead(m, -1);
  EXPECT_EQ(m.tapeLeft, 1);
  EXPECT_EQ(m.headColumn, 1);
  while (m.head < TapeCapacity) MoveHead(m, +1);
  // The last view that fits: 961 + 39 = 1000, which puts the head at column 1 + 2 * 39 = 79.
  EXPECT_EQ(m.tapeLeft, 961);
  EXPECT_EQ(m.headColumn, 79);
}

TEST(RedrawTapeTest, WritesTheFortyCellsButNoMarker) {
  auto r = test::MakeRig();
  MachineState& m = r->m;
  ResetMachine(m);
  // Cells 480 and 519 are the two ends of the view after a reset, at columns 1 and 79.
  m.tape[480] = '1';
  m.tape[519] = '9';
  // Removes the marker the reset drew, so that one found afterwards could come only from
  // RedrawTape.
  WriteAt(m.con, 41, kHeadRow, " ");
  RedrawTape(m);
  EXPECT_EQ(r->Cells(1, 22, 1), "1");
  EXPECT_EQ(r->Cells(79, 22, 1), "9");
  EXPECT_EQ(r->Row(24), std::string(80, ' '));
}

}  // namespace
}  // namespace orv
