// The program listing inside the main frame: 80 slots from listTop, five columns of sixteen.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine_state.h"

namespace orv {

constexpr uint8_t kEditorMarker = 0x1A;  // →
constexpr uint8_t kRunMarker = 0x10;     // ►
constexpr int kEntryWidth = 14;

// The words of one instruction as the listing shows them, in CP437: its number right-aligned in
// four columns, then its kind ("  12 goto 7", "   3 if a 9", "2999 write x"). Not padded.
std::string EntryText(int16_t number, const Instruction& ins);
// EntryText padded with spaces to the 14 columns of a slot; a longer text is kept whole.
std::string SlotText(int16_t number, const Instruction& ins);

// All 80 slots of the page from listTop; slots past the program are blank. Markers are left alone.
void DrawListing(MachineState& m);
// The slot text of instruction `number` at (column, row), whatever count is.
void FormatEntry(MachineState& m, int16_t number, int16_t column, int16_t row);
// Writes `glyph`, or a space when `erase`, left of the slot of `number`, which must be on the page.
void MarkEntry(MachineState& m, int16_t number, bool erase, uint8_t glyph);
// Blanks the inside of the main frame, rows 4 to 19, in normal colours.
void ClearWorkArea(MachineState& m);

}  // namespace orv
