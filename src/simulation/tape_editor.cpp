#include "simulation/tape_editor.h"

#include <array>
#include <string_view>
#include <vector>

#include "console/box.h"
#include "console/key_filter.h"
#include "console/key_table.h"
#include "console/menu_bar.h"
#include "console/text_rows.h"
#include "machine/tape_view.h"
#include "text/cp437.h"

namespace orv {

namespace {

// Written back over the label with a capital C when the command ends; the main menu's restore
// brings the bar's own label back at once.
constexpr std::string_view kClosingLabel = "Modificar Cinta";
static_assert(kClosingLabel.size() ==
              kMenuBarItems[ItemNumber(BarItem::kModifyTape) - 1].label.size());

constexpr Box kHelpBox = {4, 12, 51};
constexpr auto& kHelpRows = kTextRows<" use ←→ para mover cabeza lectora-escritora"_cp437,
                                      " use ↓↑ para mover cabeza al centro de la cinta"_cp437,
                                      " home, end - para ir a los extremos. <ESC>-fin"_cp437>;

// What a key in the tape editor does.
enum class TapeAction : uint8_t {
  kNothing,  // an extended key whose scan code is the code of a symbol of the alphabet
  kLeave,
  kWrite,  // every plain key the table does not list: the key's character goes under the head
  kRight,
  kLeft,
  kMiddle,  // cell 499, by the middle of the tape
  kFirstCell,
  kLastCell,
};

using enum TapeAction;

// Plain and extended keys share the accept set, so the letters G, H, K, M, O and P come in with
// the keys that move the head, and are written like any symbol.
constexpr KeyBinding<TapeAction> kTapeKeys[] = {
    {Plain(key::kEsc), kLeave},        {Extended(scan::kRight), kRight},
    {Extended(scan::kLeft), kLeft},    {Extended(scan::kUp), kMiddle},
    {Extended(scan::kDown), kMiddle},  {Extended(scan::kHome), kFirstCell},
    {Extended(scan::kEnd), kLastCell},
};
static_assert(EachKeyOnce(kTapeKeys));
constexpr KeySet kTapeAccepts = AcceptSetOf(kTapeKeys);

// A wheel notch moves the head this many cells, as the arrows do.
constexpr int kWheelCells = 3;

// The arrows a click or a wheel notch stands for: to the cell clicked in the tape view (its
// frame, its cells or the head's row), or a few cells on.
std::vector<KeyEvent> PointerKeysOf(const MachineState& m, const KeyEvent& e) {
  int by = 0;
  switch (e.pointer) {
    case Pointer::kNone: return {};
    case Pointer::kClick:
      if (e.y < kTapeRow - 1 || e.y > kHeadRow || e.x < 1 || e.x > 2 * kTapeViewCells) return {};
      by = m.tapeLeft + (e.x - 1) / 2 - m.head;
      break;
    case Pointer::kWheelUp: by = -kWheelCells; break;
    case Pointer::kWheelDown: by = kWheelCells; break;
  }
  if (by < 0) return Repeated(KeyOf(kTapeKeys, kLeft), -by);
  return Repeated(KeyOf(kTapeKeys, kRight), by);
}

// Where the main menu's restore will put the character of cell (x, y).
uint8_t& SavedChar(MachineState& m, int x, int y) { return m.menuSave[CellOffset(x, y)]; }

// Does `action`; `typed` is the key's character, for kWrite.
void Perform(MachineState& m, TapeAction action, uint8_t typed) {
  switch (action) {
    case kNothing:
    case kLeave: return;
    case kWrite:
      m.tape[m.head] = typed;
      SavedChar(m, m.headColumn, kTapeRow) = typed;
      return;
    case kRight:
      if (m.head < TapeCapacity) {
        ++m.head;
        m.headColumn += 2;
      }
      return;
    case kLeft:
      if (m.head > 1) {
        --m.head;
        m.headColumn -= 2;
      }
      return;
    case kMiddle:
      // Cell 499, one left of where a reset puts the head; the view is the reset's all the same.
      m.head = kStartHead - 1;
      m.tapeLeft = kStartTapeLeft;
      m.headColumn = HeadColumnOf(m.head, m.tapeLeft);
      RedrawTape(m);
      return;
    case kFirstCell:
      // One cell right of the view's true place: UpdateTapeView scrolls it onto cells 1 to 40.
      m.head = 1;
      m.headColumn = -1;
      m.tapeLeft = 2;
      return;
    case kLastCell:
      m.head = TapeCapacity;
      m.headColumn = 81;
      m.tapeLeft = 960;
      return;
  }
}

}  // namespace

void ModifyTape(MachineState& m) {
  HighlightBarLabel(m.con, BarItem::kModifyTape);
  DrawBox(m.con, kHelpBox, kHelpRows);
  WriteAt(m.con, m.headColumn, kHeadRow, OneChar(kHeadMarker));
  SavedChar(m, m.headColumn, kHeadRow) = ' ';

  const KeySet accept = kTapeAccepts | m.alphabet;
  TapeAction action = kNothing;
  do {
    const PointerKeys clicks([&m](const KeyEvent& e) { return PointerKeysOf(m, e); });
    const uint8_t key = ReadKeyIn(m.con, accept, m.extendedKey, false, &clicks);
    WriteAt(m.con, m.headColumn, kHeadRow, " ");
    action = ActionOf(kTapeKeys, KeyRead(key, m.extendedKey))
                 .value_or(m.extendedKey ? kNothing : kWrite);
    Perform(m, action, key);
    UpdateTapeView(m);
  } while (action != kLeave);

  SavedChar(m, m.headColumn, kHeadRow) = kHeadMarker;
  WriteOverBarLabel(m.con, BarItem::kModifyTape, kClosingLabel);
}

}  // namespace orv
