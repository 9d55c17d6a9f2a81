// The program listing inside the main frame: 80 slots from listTop, five columns of sixteen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/core/entry_text.h"
#include "machine/machine_state.h"

namespace orv {

constexpr uint8_t kEditorMarker = 0x1A;  // →
constexpr uint8_t kRunMarker = 0x10;     // ►
constexpr int kEntryWidth = 14;

// The page's geometry, kept in a namespace of its own so that other files' names do not meet it.
namespace listing_layout {

constexpr int kSlotsPerColumn = 16;
constexpr int kColumnPitch = 15;
constexpr int kFirstEntryColumn = 3;
constexpr int kFirstRow = 4;

struct SlotPlace {
  int16_t column;  // the entry's first column; its marker stands one to the left
  int16_t row;
};

// Where slot k of the page (0..79) stands on the screen.
constexpr SlotPlace PlaceOf(int k) {
  return {static_cast<int16_t>(kColumnPitch * (k / kSlotsPerColumn) + kFirstEntryColumn),
          static_cast<int16_t>(k % kSlotsPerColumn + kFirstRow)};
}

}  // namespace listing_layout

// What an empty slot shows: spaces over a whole entry.
inline constexpr std::string_view kBlankSlot = "              ";
static_assert(kBlankSlot.size() == kEntryWidth);

// The first instruction of the page of 80 that holds instruction `number` (1, 81, 161, ...); 0 and
// below give the first page.
constexpr int16_t PageTopOf(int number) {
  return static_cast<int16_t>((number - 1) / kListingSlots * kListingSlots + 1);
}

// EntryText padded with spaces to the 14 columns of a slot; a longer text is kept whole.
std::string SlotText(int16_t number, const Instruction& ins);

// All 80 slots of the page from listTop; slots past the program are blank. Markers are left alone.
void DrawListing(MachineState& m);
// The slot text of instruction `number` at (column, row), whatever count is.
void FormatEntry(MachineState& m, int16_t number, int16_t column, int16_t row);
enum class Mark : uint8_t {
  kDraw,   // the glyph
  kErase,  // a space
};
// Draws or erases the marker `glyph` left of the slot of `number`, which must be on the page.
// Inline: a run moves the marker after every step.
inline void MarkEntry(MachineState& m, int16_t number, Mark mark, uint8_t glyph) {
  const int k = number - m.listTop;
  // An instruction off the page has no slot, and its place would fall on the frame.
  if (k < 0 || k >= kListingSlots) return;
  const listing_layout::SlotPlace at = listing_layout::PlaceOf(k);
  const uint8_t shown = mark == Mark::kErase ? uint8_t{' '} : glyph;
  WriteAt(m.con, static_cast<int16_t>(at.column - 1), at.row, OneChar(shown));
}
// Blanks the inside of the main frame, rows 4 to 19, in normal colours.
void ClearWorkArea(MachineState& m);

}  // namespace orv
