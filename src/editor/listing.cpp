#include "editor/listing.h"

#include <charconv>

#include "console/screen.h"

namespace orv {

using namespace listing_layout;

namespace {

constexpr int kLastRow = kFirstRow + kSlotsPerColumn - 1;
constexpr std::string_view kBlankSlot = "              ";
static_assert(kBlankSlot.size() == kEntryWidth);

void AppendNumber(std::string& out, int value, std::size_t width = 0) {
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto n = static_cast<std::size_t>(end - digits);
  if (n < width) out.append(width - n, ' ');
  out.append(digits, n);
}

}  // namespace

std::string EntryText(int16_t number, const Instruction& ins) {
  std::string text;
  AppendNumber(text, number, 4);
  switch (ins.op) {
    case OpGoto:
      text += " goto ";
      AppendNumber(text, ins.target);
      break;
    case OpIf:
      text += " if ";
      text += static_cast<char>(ins.symbol);
      text += ' ';
      AppendNumber(text, ins.target);
      break;
    case OpRight: text += " right"; break;
    case OpLeft: text += " left"; break;
    case OpHalt: text += " halt"; break;
    case OpWrite:
      text += " write ";
      text += static_cast<char>(ins.symbol);
      break;
    default:
      // Only a damaged program file brings in another kind; show what it holds.
      text += " ?";
      AppendNumber(text, ins.op);
      break;
  }
  return text;
}

std::string SlotText(int16_t number, const Instruction& ins) {
  std::string text = EntryText(number, ins);
  if (text.size() < kEntryWidth) text.append(kEntryWidth - text.size(), ' ');
  return text;
}

void DrawListing(MachineState& m) {
  FullWindow(m.con);
  for (int k = 0; k < kListingSlots; ++k) {
    const SlotPlace at = PlaceOf(k);
    const int number = m.listTop + k;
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
