#include "machine/tape_view.h"

#include "text/cp437.h"

namespace orv {

namespace {

constexpr auto kTapeTop =
    "─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬"_cp437;
constexpr auto kTapeCells =
    " │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │"_cp437;
constexpr auto kTapeBottom =
    "─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴"_cp437;
static_assert(kTapeTop.size() == 80 && kTapeCells.size() == 80 && kTapeBottom.size() == 80);

// The 40 cells of the view from tape cell `first`.
void DrawCellsFrom(MachineState& m, int first) {
  for (int k = 0; k < kTapeViewCells; ++k) {
    WriteAt(m.con, static_cast<int16_t>(1 + 2 * k), kTapeRow, OneChar(m.tape[first + k]));
  }
}

}  // namespace

void DrawTapeFrame(MachineState& m) {
  WriteAt(m.con, 1, 21, kTapeTop);
  WriteAt(m.con, 1, 22, kTapeCells);
  WriteAt(m.con, 1, 23, kTapeBottom);
  m.con.GoTo(1, kHeadRow);
  m.con.ClearToEndOfLine();
}

void RedrawTape(MachineState& m) { DrawCellsFrom(m, m.tapeLeft); }

// The head has just left the view by one cell: the view follows it by one cell, and the head
// stands in its first or last column.
void ScrollTapeView(MachineState& m) {
  if (m.headColumn < 1) {
    DrawCellsFrom(m, m.head);
    m.headColumn = 1;
    --m.tapeLeft;
  } else {
    DrawCellsFrom(m, m.head - (kTapeViewCells - 1));
    m.headColumn = 79;
    ++m.tapeLeft;
  }
}

}  // namespace orv
