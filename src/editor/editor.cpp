#include "editor/editor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/dialog_box.h"
#include "console/key_filter.h"
#include "console/key_table.h"
#include "console/menu_bar.h"
#include "console/screen.h"
#include "editor/instruction_entry.h"
#include "editor/listing.h"
#include "text/cp437.h"

namespace orv {

namespace {

// What a key in the editor does.
enum class EditorAction : uint8_t {
  kNothing,  // taken without a beep: the letter r, a symbol of the alphabet, a plain key that
             // shares its code with one of the extended keys below
  kLeave,
  kRetype,
  kFirstShown,  // the page's first instruction
  kLastShown,   // the last instruction the page shows
  kUp,          // one instruction back, scrolling the page at its top
  kDown,        // one on, scrolling or appending at the page's or the program's end
  kColumnLeft,  // the same row of the page column to the left
  kColumnRight,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
};

using enum EditorAction;

constexpr KeyBinding<EditorAction> kEditorKeys[] = {
    {Plain(key::kEnter), kRetype},
    {Plain(key::kEsc), kLeave},
    {Extended(scan::kHome), kFirstShown},
    {Extended(scan::kEnd), kLastShown},
    {Extended(scan::kUp), kUp},
    {Extended(scan::kDown), kDown},
    {Extended(scan::kLeft), kColumnLeft},
    {Extended(scan::kRight), kColumnRight},
    {Extended(scan::kPgUp), kPageUp},
    {Extended(scan::kPgDn), kPageDown},
    {Extended(scan::kIns), kInsert},
    {Extended(scan::kDel), kDelete},
    {Plain('r'), kNothing},
};
static_assert(EachKeyOnce(kEditorKeys));
constexpr KeySet kEditorAccepts = AcceptSetOf(kEditorKeys);

using listing_layout::SlotPlace;

// A wheel notch moves the cursor this many lines, as the arrows do.
constexpr int kWheelLines = 3;

// The instruction whose slot (its marker's column to its last) covers cell (x, y) on the page, or
// 0 for none.
int NumberAt(const MachineState& m, int x, int y) {
  using namespace listing_layout;
  const int slotColumn = (x - (kFirstEntryColumn - 1)) / kColumnPitch;
  const int slotRow = y - kFirstRow;
  if (x < kFirstEntryColumn - 1 || slotRow < 0 || slotRow >= kSlotsPerColumn ||
      slotColumn >= kListingSlots / kSlotsPerColumn)
    return 0;
  return m.listTop + slotColumn * kSlotsPerColumn + slotRow;
}

// The arrows a click or a wheel notch stands for: to the clicked instruction of the page (none
// below the program's last, where an arrow would start a new one), or a few lines on.
std::vector<KeyEvent> PointerKeysOf(const MachineState& m, int16_t lastShown, const KeyEvent& e) {
  int to = m.cursor;
  switch (e.pointer) {
    case Pointer::kNone: return {};
    case Pointer::kClick: {
      const int number = NumberAt(m, e.x, e.y);
      if (number == 0 || number > lastShown) return {};
      to = number;
      break;
    }
    case Pointer::kWheelUp: to = m.cursor - kWheelLines; break;
    case Pointer::kWheelDown: to = std::min<int>(m.cursor + kWheelLines, m.count); break;
  }
  if (to < m.cursor) return Repeated(KeyOf(kEditorKeys, kUp), m.cursor - to);
  return Repeated(KeyOf(kEditorKeys, kDown), to - m.cursor);
}

// Where instruction `number` of the current page starts.
SlotPlace SlotOf(const MachineState& m, int number) {
  return listing_layout::PlaceOf(number - m.listTop);
}

void Enter(MachineState& m) {
  const SlotPlace at = SlotOf(m, m.cursor);
  EnterInstruction(m, at.column, at.row, m.cancelled);
}

// Down on the program's last instruction: type a new one after it, in the next slot of the page,
// scrolling the page on by one first when the last instruction fills the page's last slot.
void Append(MachineState& m, bool scroll) {
  ++m.cursor;
  if (scroll) {
    ++m.listTop;
    DrawListing(m);
  }
  const SlotPlace at = SlotOf(m, m.cursor);
  EnterInstruction(m, at.column, at.row, m.cancelled);
  if (m.cancelled) {
    --m.cursor;
    WriteAt(m.con, at.column, at.row, kBlankSlot);
    return;
  }
  ++m.count;
  m.checked = false;
}

void Insert(MachineState& m, bool& leaveEditor) {
  InsertSlot(m);
  Renumber(m, true);
  DrawListing(m);
  Enter(m);
  if (m.cancelled) {
    // The opened slot goes again and every jump returns to where it pointed.
    DeleteInstruction(m, leaveEditor);
    return;
  }
  m.checked = false;
}

void Retype(MachineState& m) {
  Enter(m);
  if (!m.cancelled) m.checked = false;
}

void Down(MachineState& m, int16_t lastShown) {
  const int pageEnd = m.listTop + kListingSlots - 1;
  if (m.cursor >= ProgramCapacity) return;
  if (m.cursor < lastShown) {
    ++m.cursor;
  } else if (m.cursor < pageEnd && m.count < ProgramCapacity) {
    Append(m, false);
  } else if (m.cursor == m.count && m.cursor == pageEnd) {
    Append(m, true);
  } else {
    ++m.cursor;
    ++m.listTop;
    DrawListing(m);
  }
}

void NewPage(MachineState& m, int listTop) {
  m.listTop = static_cast<int16_t>(listTop);
  ClearWorkArea(m);
  DrawListing(m);
  m.cursor = m.listTop;
}

void Perform(MachineState& m, EditorAction action, int16_t lastShown, bool& leaveEditor) {
  using listing_layout::kSlotsPerColumn;
  switch (action) {
    case kNothing: break;
    case kLeave: leaveEditor = true; break;
    case kRetype: Retype(m); break;
    case kFirstShown: m.cursor = m.listTop; break;
    case kLastShown: m.cursor = lastShown; break;
    case kUp:
      if (m.cursor > m.listTop) {
        --m.cursor;
      } else if (m.listTop > 1) {
        --m.cursor;
        --m.listTop;
        DrawListing(m);
      }
      break;
    case kDown: Down(m, lastShown); break;
    case kColumnLeft:
      if (m.cursor - kSlotsPerColumn >= m.listTop)
        m.cursor = static_cast<int16_t>(m.cursor - kSlotsPerColumn);
      break;
    case kColumnRight:
      if (m.cursor + kSlotsPerColumn <= lastShown)
        m.cursor = static_cast<int16_t>(m.cursor + kSlotsPerColumn);
      break;
    case kPageUp:
      if (m.listTop > 1) NewPage(m, std::max(m.listTop - kListingSlots, 1));
      break;
    case kPageDown:
      if (m.listTop + kListingSlots - 1 < m.count) NewPage(m, m.listTop + kListingSlots);
      break;
    case kInsert:
      if (m.count >= ProgramCapacity) {
        MessageBox(m.con, m.dialogSave, "no más espacio,"_cp437);
      } else {
        Insert(m, leaveEditor);
      }
      break;
    case kDelete: DeleteInstruction(m, leaveEditor); break;
  }
}

// The program is empty: its first instruction is typed at once. Returns false when the user left
// that entry with Esc, which leaves the editor too.
bool EnterFirstInstruction(MachineState& m) {
  const SlotPlace first = listing_layout::PlaceOf(0);
  m.cursor = 1;
  EnterInstruction(m, first.column, first.row, m.cancelled);
  if (m.cancelled) {
    m.cursor = 1;
    m.count = 0;
    // Two columns beyond the slot: the next page column's marker column and its first entry
    // column, both blank in an empty program.
    WriteAt(m.con, first.column, first.row, std::string(kEntryWidth + 2, ' '));
    return false;
  }
  m.count = 1;
  return true;
}

}  // namespace

void InsertSlot(MachineState& m) {
  for (int i = m.count; i >= m.cursor; --i) m.program[i + 1] = m.program[i];
  ++m.count;
}

void Renumber(MachineState& m, bool inserting) {
  for (int i = 1; i <= m.count; ++i) {
    Instruction& ins = m.program[i];
    if (ins.op > OpIf) continue;
    if (inserting) {
      if (i != m.cursor && ins.target >= m.cursor) ++ins.target;
    } else {
      if (ins.target > m.cursor) --ins.target;
    }
  }
}

void DeleteInstruction(MachineState& m, bool& leaveEditor) {
  if (m.count < 1) return;
  for (int i = m.cursor; i < m.count; ++i) m.program[i] = m.program[i + 1];
  if (m.cursor == m.count) --m.cursor;
  --m.count;
  Renumber(m, false);
  // Deleting the last instruction while it was the only one on its page leaves the cursor one
  // above the page; the page that holds it is shown instead, so the cursor stays on screen.
  if (m.count > 0 && m.cursor < m.listTop) m.listTop = PageTopOf(m.cursor);
  DrawListing(m);
  m.checked = false;
  if (m.count == 0) leaveEditor = true;
  m.saved = false;
}

void EditProgram(MachineState& m) {
  HighlightBarLabel(m.con, BarItem::kEdit);
  m.cancelled = false;
  m.listTop = PageTopOf(m.cursor);
  DrawListing(m);

  bool leaveEditor = m.count == 0 && !EnterFirstInstruction(m);
  while (!leaveEditor) {
    const int16_t lastShown =
        std::min<int16_t>(m.count, static_cast<int16_t>(m.listTop + kListingSlots - 1));
    MarkEntry(m, m.cursor, Mark::kDraw, kEditorMarker);
    const PointerKeys clicks(
        [&m, lastShown](const KeyEvent& e) { return PointerKeysOf(m, lastShown, e); });
    const uint8_t k = ReadKeyIn(m.con, m.alphabet | kEditorAccepts, m.extendedKey, false, &clicks);
    MarkEntry(m, m.cursor, Mark::kErase, kEditorMarker);
    Perform(m, ActionOf(kEditorKeys, KeyRead(k, m.extendedKey)).value_or(kNothing), lastShown,
            leaveEditor);
  }

  NormalColors(m.con);
  DrawBarLabel(m.con, BarItem::kEdit);
}

}  // namespace orv
