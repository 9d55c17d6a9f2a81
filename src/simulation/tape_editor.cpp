#include "simulation/tape_editor.h"

#include <array>
#include <string_view>

#include "console/box.h"
#include "console/key_filter.h"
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

// Esc and the six keys that move the head. Plain and extended keys share the set, so the letters
// G, H, K, M, O and P come in with them and are written like any symbol.
constexpr KeySet kMoveKeys = {key::kEsc,    scan::kHome, scan::kUp,  scan::kLeft,
                              scan::kRight, scan::kEnd,  scan::kDown};

// Where the main menu's restore will put the character of cell (x, y).
uint8_t& SavedChar(MachineState& m, int x, int y) { return m.menuSave[CellOffset(x, y)]; }

void MoveHead(MachineState& m, uint8_t scanCode) {
  switch (scanCode) {
    case scan::kRight:
      if (m.head < TapeCapacity) {
        ++m.head;
        m.headColumn += 2;
      }
      return;
    case scan::kLeft:
      if (m.head > 1) {
        --m.head;
        m.headColumn -= 2;
      }
      return;
    case scan::kUp:
    case scan::kDown:
      // Cell 499, one left of where a reset puts the head; the view is the reset's all the same.
      m.head = kStartHead - 1;
      m.tapeLeft = kStartTapeLeft;
      m.headColumn = HeadColumnOf(m.head, m.tapeLeft);
      RedrawTape(m);
      return;
    case scan::kHome:
      // One cell right of the view's true place: UpdateTapeView scrolls it onto cells 1 to 40.
      m.head = 1;
      m.headColumn = -1;
      m.tapeLeft = 2;
      return;
    case scan::kEnd:
      m.head = TapeCapacity;
      m.headColumn = 81;
      m.tapeLeft = 960;
      return;
    default: return;
  }
}

}  // namespace

void ModifyTape(MachineState& m) {
  HighlightBarLabel(m.con, BarItem::kModifyTape);
  DrawBox(m.con, kHelpBox, kHelpRows);
  WriteAt(m.con, m.headColumn, kHeadRow, OneChar(kHeadMarker));
  SavedChar(m, m.headColumn, kHeadRow) = ' ';

  const KeySet accept = kMoveKeys | m.alphabet;
  uint8_t key = 0;
  do {
    key = ReadKeyIn(m.con, accept, m.extendedKey, false);
    WriteAt(m.con, m.headColumn, kHeadRow, " ");
    if (m.extendedKey) {
      MoveHead(m, key);
    } else if (key != key::kEsc) {
      m.tape[m.head] = key;
      SavedChar(m, m.headColumn, kTapeRow) = key;
    }
    UpdateTapeView(m);
  } while (m.extendedKey || key != key::kEsc);

  SavedChar(m, m.headColumn, kHeadRow) = kHeadMarker;
  WriteOverBarLabel(m.con, BarItem::kModifyTape, kClosingLabel);
}

}  // namespace orv
