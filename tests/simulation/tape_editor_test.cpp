/*
 * Drives the interactive tape editor from scripted input, sometimes by calling it directly and
 * sometimes through the menu bar with M. Keys and pointer events are queued on the device first;
 * then the editor consumes them until Esc ends it. The checks compare the machine's head, view and
 * tape with the screen rows drawn from them. They also look at menuSave, the screen copy the menu
 * puts back afterwards, because an edit has to reach that copy to stay visible.
 */
#include "simulation/tape_editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/tape_view.h"
#include "shell/main_menu.h"
#include "shell/startup.h"
#include "support/screen_text.h"

namespace orv {
namespace {

class ModifyTapeTest : public testing::Test {
 protected:
  void SetUp() override { Startup(m); }
  // One pass of the menu bar with M and then `keys`, the way a user reaches the command.
  void RunFromMenu(std::initializer_list<KeyEvent> keys) {
    r->dev.Key('M');
    for (KeyEvent k : keys) r->dev.Key(k);
    MainMenu(m);
  }
  // Declared before m, because members are initialised in order and m binds to the machine inside
  // this rig.
  std::unique_ptr<test::Rig> r = test::MakeRig();
  MachineState& m = r->m;
};

TEST_F(ModifyTapeTest, ShowsTheHelpBoxAndItsLabelWhileItWaits) {
  r->dev.Key('M');
  // The script holds no key after M, so the editor's first wait throws and leaves the screen as it
  // stood with the box up.
  EXPECT_THROW(MainMenu(m), ScriptExhausted);
  EXPECT_EQ(r->Cells(4, 12, 51), "┌─────────────────────────────────────────────────┐");
  EXPECT_EQ(r->Cells(4, 13, 51), "│ use ←→ para mover cabeza lectora-escritora      │");
  EXPECT_EQ(r->Cells(4, 14, 51), "│ use ↓↑ para mover cabeza al centro de la cinta  │");
  EXPECT_EQ(r->Cells(4, 15, 51), "│ home, end - para ir a los extremos. <ESC>-fin   │");
  EXPECT_EQ(r->Cells(4, 16, 51), "└─────────────────────────────────────────────────┘");
  EXPECT_TRUE(test::AttrsAre(r->screen(), 4, 13, 51, kNormalAttr));
  EXPECT_EQ(r->Cells(32, 2, 15), "Modificar cinta");
  EXPECT_TRUE(test::AttrsAre(r->screen(), 32, 2, 15, kHighlightAttr));
  EXPECT_EQ(r->Cells(41, kHeadRow, 1), "▲");
  // The marker is on the screen but not in the saved copy; otherwise the menu's restore would
  // bring it back at column 41 even after the head had moved.
  EXPECT_EQ(m.menuSave[CellOffset(41, kHeadRow)], ' ');
}

// The start column is not listed, since it follows from the other two: 1 + 2 * (head - left), so
// head 1000 with left 961 gives column 79.
struct MoveCase {
  const char* name;
  int16_t startHead, startLeft;
  std::vector<KeyEvent> keys;
  int16_t head, headColumn, tapeLeft;
};

TEST_F(ModifyTapeTest, TheMovingKeysPutTheHeadAndTheView) {
  const MoveCase cases[] = {
      {"right, right", 500, 480, {Extended(scan::kRight), Extended(scan::kRight)}, 502, 45, 480},
      {"left", 500, 480, {Extended(scan::kLeft)}, 499, 39, 480},
      {"up from far away", 1000, 961, {Extended(scan::kUp)}, 499, 39, 480},
      {"down from near", 500, 480, {Extended(scan::kDown)}, 499, 39, 480},
      {"home", 1, 1, {Extended(scan::kHome)}, 1, 1, 1},
      {"home twice", 500, 480, {Extended(scan::kHome), Extended(scan::kHome)}, 1, 1, 1},
      {"end", 1000, 961, {Extended(scan::kEnd)}, 1000, 79, 961},
      {"end then right stays",
       500,
       480,
       {Extended(scan::kEnd), Extended(scan::kRight)},
       1000,
       79,
       961},
      {"home then left stays", 500, 480, {Extended(scan::kHome), Extended(scan::kLeft)}, 1, 1, 1},
      {"left off the view scrolls it", 480, 480, {Extended(scan::kLeft)}, 479, 1, 479},
  };
  for (const MoveCase& c : cases) {
    auto rig = test::MakeRig();
    MachineState& s = rig->m;
    Startup(s);
    // Letters repeat only every 26 cells, so a view drawn a few cells off cannot match the tape by
    // chance.
    for (int i = 1; i <= TapeCapacity; ++i) s.tape[i] = static_cast<uint8_t>('a' + i % 26);
    // Erases the marker Startup drew while headColumn still names its place; left there, it would
    // break the single-marker check below.
    WriteAt(s.con, s.headColumn, kHeadRow, " ");
    s.head = c.startHead;
    s.tapeLeft = c.startLeft;
    s.headColumn = static_cast<int16_t>(1 + 2 * (s.head - s.tapeLeft));
    RedrawTape(s);
    for (KeyEvent k : c.keys) rig->dev.Key(k);
    rig->dev.Key(key::kEsc);
    ModifyTape(s);
    EXPECT_EQ(s.head, c.head) << c.name;
    EXPECT_EQ(s.headColumn, c.headColumn) << c.name;
    EXPECT_EQ(s.tapeLeft, c.tapeLeft) << c.name;
    const std::string row24 = rig->Row(kHeadRow);
    EXPECT_EQ(rig->Cells(c.headColumn, kHeadRow, 1), "▲") << c.name;
    EXPECT_EQ(row24.find("▲"), row24.rfind("▲")) << c.name << ": one marker only";
    for (int k = 0; k < kTapeViewCells; ++k) {
      ASSERT_EQ(s.con.screen().CharAt(1 + 2 * k, kTapeRow), s.tape[s.tapeLeft + k]) << c.name;
    }
    EXPECT_EQ(rig->dev.beeps(), 0) << c.name;
  }
}

TEST_F(ModifyTapeTest, TypedSymbolsGoUnderTheHeadAndOtherKeysBeep) {
  m.alphabet = CharSet::Of(" 1");
  // 1 and the letter G (the code of Home) are written; x beeps; an extended key whose scan code is
  // the code of "1" is taken and changes nothing; a space blanks the cell again.
  r->dev.Key('1').Ext(scan::kRight).Key('G').Key('x').Ext('1').Ext(scan::kRight).Key('1');
  r->dev.Key(' ').Key(key::kEsc);
  ModifyTape(m);
  EXPECT_EQ(m.tape[500], '1');
  EXPECT_EQ(m.tape[501], 'G');
  EXPECT_EQ(m.tape[502], ' ');
  EXPECT_EQ(m.head, 502);
  EXPECT_EQ(r->Cells(41, kTapeRow, 5), "1│G│ ");
  EXPECT_EQ(r->dev.beeps(), 1);
  // Columns 41, 43 and 45 are cells 500, 501 and 502 with the view at 480. No menu runs here, so
  // the copy is read directly: it must hold both edits and the marker at its final place.
  EXPECT_EQ(m.menuSave[CellOffset(41, kTapeRow)], '1');
  EXPECT_EQ(m.menuSave[CellOffset(43, kTapeRow)], 'G');
  EXPECT_EQ(m.menuSave[CellOffset(45, kHeadRow)], kHeadMarker);
}

TEST_F(ModifyTapeTest, AfterTheMenusRestoreTheScreenShowsTheEditsAndTheHeadsFinalCell) {
  m.alphabet = CharSet::Of(" 1");
  RunFromMenu({Extended(scan::kRight), Extended(scan::kRight), Plain('1'), Extended(scan::kLeft),
               Plain(key::kEsc)});
  EXPECT_EQ(r->Cells(41, kTapeRow, 5), " │ │1");
  // Two rights and a left from 500 end on cell 501, which is column 43, hence 42 blanks before the
  // marker.
  EXPECT_EQ(r->Row(kHeadRow), std::string(42, ' ') + "▲" + std::string(37, ' '));
  EXPECT_EQ(r->Row(2),
            "Archivo     Editar    Correr   Modificar cinta   Opciones               aYuda   ");
  EXPECT_TRUE(test::AttrsAre(r->screen(), 1, 2, 80, kNormalAttr));
  EXPECT_EQ(r->Row(13), "║" + std::string(78, ' ') + "║") << "the help box is gone";
  EXPECT_EQ(m.mainSel, 4);

  // Home scrolls the view to the tape's start; the restore keeps it there.
  m.tape[1] = '1';
  // The symbol was put in cell 1 without a redraw, so it can show in column 1 only if Home redrew
  // the view from the tape.
  RunFromMenu({Extended(scan::kHome), Plain(key::kEsc)});
  EXPECT_EQ(m.tapeLeft, 1);
  EXPECT_EQ(r->Cells(1, kTapeRow, 1), "1");
  EXPECT_EQ(r->Row(kHeadRow), "▲" + std::string(79, ' '));
}

// A click at column x picks cell 480 + (x - 1) / 2, rounded down: column 80 gives 519. One wheel
// notch moves the head three cells wherever the pointer is.
TEST_F(ModifyTapeTest, AClickPutsTheHeadOnItsCellAndTheWheelMovesItAsTheArrows) {
  struct Case {
    const char* name;
    Pointer what;
    int x, y;
    int16_t head;
  };
  // The view shows cells 480 to 519, cell 480 in columns 1 and 2; the head starts on 500.
  const Case cases[] = {
      {"the first column", Pointer::kClick, 1, kTapeRow, 480},
      {"the last column, on the head's row", Pointer::kClick, 80, kHeadRow, 519},
      {"a cell's second column, on the frame", Pointer::kClick, 42, kTapeRow - 1, 500},
      {"above the tape view", Pointer::kClick, 41, kTapeRow - 2, 500},
      {"wheel down", Pointer::kWheelDown, 10, 5, 503},
      {"wheel up", Pointer::kWheelUp, 10, 5, 497},
  };
  for (const Case& c : cases) {
    // Replacing the rig destroys the one the fixture's m refers to, so the loop must use mm
    // instead.
    r = test::MakeRig();
    Startup(r->m);
    MachineState& mm = r->m;
    ASSERT_EQ(mm.head, 500);
    ASSERT_EQ(mm.tapeLeft, 480);
    r->dev.Key('M').Key(PointerAt(c.what, c.x, c.y)).Key(key::kEsc);
    MainMenu(mm);
    EXPECT_EQ(mm.head, c.head) << c.name;
    EXPECT_EQ(mm.tapeLeft, 480) << c.name;
    EXPECT_EQ(r->dev.beeps(), 0) << c.name;
  }
}

}  // namespace
}  // namespace orv
