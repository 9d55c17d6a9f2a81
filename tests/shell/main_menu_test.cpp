/*
 * Drives MainMenu one pass at a time from scripted keys, with recording functions in place of the
 * real commands. Each recorder logs its item, the selection and whether menuSave matched the
 * screen at that moment; the tests then read the log together with the selection, the beeps and
 * the tape row. The log is a global because a command receives nothing but the machine, so SetUp
 * has to empty it before each test.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/tape_view.h"
#include "shell/startup.h"
#include "support/screen_text.h"

namespace orv {
namespace {

// Stand-in commands: each notes its item and whether menuSave held the screen when it started.
struct Call {
  int item;
  bool screenSaved;
  // The selection as the command found it, which may still be the previous item.
  int16_t mainSel;
};
std::vector<Call> calls;

// A command isn't told which item it was run for, so each item gets its own instantiation.
template <int Item>
void Record(MachineState& m) {
  // Compares the whole length of menuSave with the bytes at screenPtr; one differing byte counts
  // as not saved.
  const bool saved = std::equal(m.menuSave.begin(), m.menuSave.end(), m.screenPtr);
  calls.push_back({Item, saved, m.mainSel});
}
const MenuCommands kRecorders = {Record<1>, Record<2>, Record<3>, Record<4>, Record<5>, Record<6>};

class MainMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    Startup(r->m);
  }
  // Passes of the bar until the script runs out.
  void Passes(int n) {
    // A pass ends at the first key the bar accepts, and refused keys are used up within it. So n
    // must be the number of accepted keys: one more and the read throws ScriptExhausted.
    for (int i = 0; i < n; ++i) {
      r->m.menuSave.fill(0xEE);  // so a command can tell whether the pass saved the screen
      MainMenu(r->m, kRecorders);
    }
  }
  std::unique_ptr<test::Rig> r = test::MakeRig();
};

TEST_F(MainMenuTest, HighlightsTheSelectedLabelWhileItWaits) {
  r->m.mainSel = 4;
  EXPECT_THROW(MainMenu(r->m, kRecorders), ScriptExhausted);
  // Modificar cinta, item 4, takes columns 32 to 46.
  EXPECT_TRUE(test::AttrsAre(r->screen(), 32, 2, 15, kHighlightAttr));
  EXPECT_TRUE(test::AttrsAre(r->screen(), 1, 2, 31, kNormalAttr));
  r->dev.Key(key::kEsc).Key('K');  // Esc is refused; K is accepted and ends the pass
  MainMenu(r->m, kRecorders);
  EXPECT_TRUE(test::AttrsAre(r->screen(), 1, 2, 80, kNormalAttr));
  EXPECT_EQ(r->dev.beeps(), 1);
}

TEST_F(MainMenuTest, LeftAndRightWrapAroundWithoutRedrawingTheTape) {
  // The X is put on the screen but not on the tape, so a redraw would wipe it out; finding it
  // afterwards proves that the arrows skip the redraw.
  WriteAt(r->m.con, 1, kTapeRow, "X");
  r->dev.Ext(scan::kLeft);
  Passes(1);
  EXPECT_EQ(r->m.mainSel, 6);
  // From 6 the first Right wraps to 1 and the second goes on to 2.
  r->dev.Ext(scan::kRight).Ext(scan::kRight);
  Passes(2);
  EXPECT_EQ(r->m.mainSel, 2);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(r->Cells(1, kTapeRow, 1), "X");
}

TEST_F(MainMenuTest, HotkeysInBothCasesRunTheirItemAndSelectItAfterwards) {
  r->dev.Type("aAeEcCmMoOyY");
  Passes(12);
  ASSERT_EQ(calls.size(), 12U);
  // Editar and Correr, items 2 and 3, start without the screen having been saved.
  const bool keepsScreen[] = {true, false, false, true, true, true};
  for (int i = 0; i < 12; ++i) {
    const int item = i / 2 + 1;
    EXPECT_EQ(calls[i].item, item);
    EXPECT_EQ(calls[i].screenSaved, keepsScreen[item - 1]) << "item " << item;
    // Call i must still see the item of call i - 1: for i = 4, the first 'c', that is 3 / 2 + 1 =
    // 2, Editar.
    EXPECT_EQ(calls[i].mainSel, i == 0 ? 1 : (i - 1) / 2 + 1) << "selection moves only afterwards";
  }
  EXPECT_EQ(r->m.mainSel, 6);
  EXPECT_EQ(r->dev.beeps(), 0);
}

TEST_F(MainMenuTest, EnterRunsTheSelectedItem) {
  r->m.mainSel = 2;
  r->dev.Key(key::kEnter);
  Passes(1);
  r->m.mainSel = 5;
  r->dev.Key(key::kEnter);
  Passes(1);
  ASSERT_EQ(calls.size(), 2U);
  EXPECT_EQ(calls[0].item, 2);
  EXPECT_FALSE(calls[0].screenSaved);
  EXPECT_EQ(calls[1].item, 5);
  EXPECT_TRUE(calls[1].screenSaved);
  EXPECT_EQ(r->m.mainSel, 5);
}

TEST_F(MainMenuTest, IdleKeysAreAcceptedAndRefusedKeysBeep) {
  // Cell 480 is the leftmost one shown: the head starts on cell 500 in column 41, and at two
  // columns a cell there are 20 cells to its left.
  r->m.tape[480] = '7';
  r->dev.Type("kxb").Key(';').Key('K').Ext(scan::kF1).Ext(scan::kEnd).Ext(scan::F(7));
  // Eight keys but five passes: the three refused ones are beeped at inside the first pass, which
  // then ends at the semicolon.
  Passes(5);
  EXPECT_EQ(r->dev.beeps(), 3) << "k, x and b are not in the set";
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(r->Cells(1, kTapeRow, 1), "7") << "plain keys end with the tape redrawn";
  EXPECT_EQ(r->m.mainSel, 1);
}

TEST_F(MainMenuTest, MBlanksTheHeadMarkerBeforeTheScreenIsSaved) {
  r->dev.Key('m');
  Passes(1);
  // Column 41 is where the head marker stands after Startup. A blank in the saved copy, which
  // still equals the screen when the command runs, shows that the blanking came before the save.
  EXPECT_EQ(r->m.menuSave[CellOffset(41, kHeadRow)], ' ');
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_TRUE(calls[0].screenSaved);
}

TEST_F(MainMenuTest, EnterOnModificarCintaSavesTheScreenWithTheHeadMarker) {
  r->m.mainSel = 4;
  r->dev.Key(key::kEnter);
  Passes(1);
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_TRUE(calls[0].screenSaved);
  EXPECT_EQ(r->m.menuSave[CellOffset(41, kHeadRow)], kHeadMarker) << "only its hotkey blanks it";
}

TEST_F(MainMenuTest, TheTapeIsRedrawnAfterACommand) {
  r->dev.Key('O');
  // Item 5 changes the tape cell under the head without drawing it, so the Z can reach the screen
  // only by a redraw after the command.
  const MenuCommands writeTape = {Record<1>, Record<2>, Record<3>, Record<4>,
                                  [](MachineState& m) { m.tape[500] = 'Z'; }, Record<6>};
  MainMenu(r->m, writeTape);
  EXPECT_EQ(r->Cells(41, kTapeRow, 1), "Z") << "shown although the restore undid the drawing";
}

TEST_F(MainMenuTest, AClickOnALabelIsItsHotkeyAndElsewhereNothing) {
  struct Case {
    const char* name;
    Pointer what;
    int x, y;
    int item;  // 0: nothing happens, the pass waits on
  };
  const Case cases[] = {
      {"Archivo's first column", Pointer::kClick, 1, 2, 1},
      {"Archivo's last column", Pointer::kClick, 7, 2, 1},
      {"between Archivo and Editar", Pointer::kClick, 8, 2, 0},
      {"Editar", Pointer::kClick, 13, 2, 2},
      {"Modificar cinta's last column", Pointer::kClick, 46, 2, 4},
      {"aYuda's last column", Pointer::kClick, 77, 2, 6},
      {"behind aYuda", Pointer::kClick, 78, 2, 0},
      {"the row under Archivo", Pointer::kClick, 1, 3, 0},
      {"the wheel on Archivo", Pointer::kWheelDown, 1, 2, 0},
  };
  for (const Case& c : cases) {
    calls.clear();
    // One rig serves the whole table. A click that hits no label is used up silently and the pass
    // asks for another key, which is why those cases end in the exception; the beep count after
    // the loop covers them together.
    r->dev.Key(PointerAt(c.what, c.x, c.y));
    if (c.item == 0) {
      EXPECT_THROW(Passes(1), ScriptExhausted) << c.name;
      EXPECT_TRUE(calls.empty()) << c.name;
    } else {
      Passes(1);
      ASSERT_EQ(calls.size(), 1U) << c.name;
      EXPECT_EQ(calls[0].item, c.item) << c.name;
    }
  }
  EXPECT_EQ(r->dev.beeps(), 0);
}

}  // namespace
}  // namespace orv
