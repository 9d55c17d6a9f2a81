// The tape view at the bottom of the main screen: 40 cells from tapeLeft on row 22 between the
// borders of rows 21 and 23, and the head marker on row 24.
#pragma once

#include "machine/machine_state.h"

namespace orv {

constexpr int kTapeRow = 22;
constexpr int kHeadRow = 24;
constexpr uint8_t kHeadMarker = 0x1E;  // ▲

// The screen column of the head's cell when the view starts at cell `tapeLeft`.
constexpr int16_t HeadColumnOf(int head, int tapeLeft) {
  return static_cast<int16_t>(1 + 2 * (head - tapeLeft));
}
// The view a reset shows: the head's start cell in the middle of the 40 cells.
constexpr int16_t kStartTapeLeft = kStartHead - kTapeViewCells / 2;

// Rows 21 to 24 afresh: borders, 40 blank cells, an empty head row.
void DrawTapeFrame(MachineState& m);
// The 40 visible cells from tapeLeft; the head marker is left alone.
void RedrawTape(MachineState& m);
// After the head moved by at most one cell out of the view or its cell changed: scrolls the view
// by one cell when needed, draws the head's cell and the head marker.
// Inline for the common case, a head inside the view: a run calls it after every step.
void ScrollTapeView(MachineState& m);
inline void UpdateTapeView(MachineState& m) {
  if (m.headColumn < 1 || m.headColumn > 80) {
    ScrollTapeView(m);
  } else {
    WriteAt(m.con, m.headColumn, kTapeRow, OneChar(m.tape[m.head]));
  }
  WriteAt(m.con, m.headColumn, kHeadRow, OneChar(kHeadMarker));
}

}  // namespace orv
