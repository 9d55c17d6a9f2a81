/*
 * Items are drawn in the colours already set; highlighting wraps that same drawing and ends in
 * normal colours.
 */
#include "shell/options_items.h"

#include "console/screen.h"

namespace orv {

namespace {

constexpr int16_t kTraceMarkColumn = 61;
constexpr int16_t kTraceMarkRow = 5;
constexpr auto kTraceMark = "√"_cp437;

}  // namespace

void WriteTraceMark(MachineState& m) {
  WriteAt(m.con, kTraceMarkColumn, kTraceMarkRow, m.traceOn ? kTraceMark.view() : " ");
}

void DrawOptionsItem(MachineState& m, int16_t item) {
  DrawMenuItem(m.con, kOptionsMenu, item);
  // The 11-column label from column 51 also covers column 61, so the mark must be written after
  // it.
  if (item == ItemNumber(OptionsItem::kTrace)) WriteTraceMark(m);
}

void HighlightOptionsItem(MachineState& m) {
  HighlightColors(m.con);
  DrawOptionsItem(m, m.optionsSel);
  NormalColors(m.con);
}

}  // namespace orv
