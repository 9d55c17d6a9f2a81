/*
 * Paints the listing page slot by slot, padding entries to the slot width so that a redraw covers
 * the old text without a clear.
 */
#include "editor/listing.h"

#include "console/screen.h"

namespace orv {

using namespace listing_layout;

namespace {

constexpr int kLastRow = kFirstRow + kSlotsPerColumn - 1;

}  // namespace

std::string SlotText(int16_t number, const Instruction& ins) {
  std::string text = EntryText(number, ins);
  // The test also keeps the unsigned subtraction from wrapping when the text is longer than 14.
  if (text.size() < kEntryWidth) text.append(kEntryWidth - text.size(), ' ');
  return text;
}

void DrawListing(MachineState& m) {
  FullWindow(m.con);
  for (int k = 0; k < kListingSlots; ++k) {
    const SlotPlace at = PlaceOf(k);
    const int number = m.listTop + k;
    // With listTop 81 and count 83, slots 0 to 2 show instructions and the other 77 are blanked.
    if (number > m.count) {
      WriteAt(m.con, at.column, at.row, kBlankSlot);
    } else {
      FormatEntry(m, static_cast<int16_t>(number), at.column, at.row);
    }
  }
}

void FormatEntry(MachineState& m, int16_t number, int16_t column, int16_t row) {
  WriteAt(m.con, column, row, SlotText(number, m.program[number]));
}

void ClearWorkArea(MachineState& m) {
  NormalColors(m.con);
  m.con.SetWindow(2, kFirstRow, 79, kLastRow);
  m.con.ClearWindow();
  FullWindow(m.con);
}

}  // namespace orv
