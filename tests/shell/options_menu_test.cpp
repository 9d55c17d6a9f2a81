/*
 * Drives OptionsMenu, and the speed dialog it opens, from scripted keys and checks the pull-down,
 * its highlight and the machine values it changes. RunUntilIdle leaves the menu by exception at
 * the wait after the last key, so the screen still shows it open, while Run is for scripts whose
 * last key closes it. Several tests call them repeatedly on one rig: each call opens the menu
 * anew, but on the machine state and screen the previous one left.
 */
#include "shell/options_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/main_menu.h"
#include "shell/startup.h"
#include "support/screen_text.h"

namespace orv {
namespace {

// Drawn from column 50, row 3, so item n stands on row 3 + n with its 11 inner columns starting at
// 51. Item 3 reads Reinicio here, as it does while it hasn't been selected since the menu opened.
const std::vector<std::string> kPullDown = {
    "┌───────────┐", "│Velocidad  │", "│Trazar     │", "│Reinicio   │",
    "│Alfabeto   │", "│Información│", "└───────────┘",
};
// Drawn from column 54, row 5, so digit d stands in column 56 on row 5 + d.
const std::vector<std::string> kDialog = {
    "┌───┐", "│ 1 │", "│ 2 │", "│ 3 │", "│ 4 │", "└───┘",
};

class OptionsMenuTest : public testing::Test {
 protected:
  void SetUp() override { Startup(m); }
  // Runs the menu on the keys scripted so far and stops it where the script runs out, so the test
  // sees the screen as the user does while the menu (or a dialog in it) waits for the next key.
  void RunUntilIdle() { EXPECT_THROW(OptionsMenu(m), ScriptExhausted); }
  // Runs the menu on the keys scripted so far, which must close it.
  void Run() {
    // If the keys don't close the menu, the next read throws and fails the test; the check below
    // catches a menu that closes too early.
    OptionsMenu(m);
    EXPECT_EQ(r->dev.KeysLeft(), 0U);
  }
  bool Highlighted(int item) const {
    return test::AttrsAre(r->screen(), 51, 3 + item, 11, kHighlightAttr);
  }
  std::string Item(int item) const { return r->Cells(51, 3 + item, 11); }

  std::unique_ptr<test::Rig> r = test::MakeRig();
  // Must stay declared after r, since members are initialized in order of declaration and this one
  // refers into the rig.
  MachineState& m = r->m;
};

TEST_F(OptionsMenuTest, DrawsThePullDownWithTheSelectedItemHighlighted) {
  RunUntilIdle();
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(r->Cells(50, 3 + i, 13), kPullDown[i]) << "row " << 3 + i;
  }
  EXPECT_EQ(r->Cells(50, 2, 8), "Opciones");
  EXPECT_TRUE(test::AttrsAre(r->screen(), 50, 2, 8, kHighlightAttr));
  EXPECT_TRUE(Highlighted(1));
  for (int item = 2; item <= 5; ++item) EXPECT_FALSE(Highlighted(item)) << "item " << item;
  EXPECT_TRUE(test::AttrsAre(r->screen(), 50, 3, 13, kNormalAttr)) << "the frame stays normal";
  // Column 61 of Trazar's row is where the trace mark goes; it is blank while tracing is off.
  EXPECT_EQ(r->Cells(61, 5, 1), " ");
}

TEST_F(OptionsMenuTest, EscClosesLeavingTheLastSelectionHighlighted) {
  m.optionsSel = 4;
  r->dev.Key(key::kEsc);
  Run();
  // Closing doesn't take the pull-down off the screen, so its highlight can still be read here.
  EXPECT_TRUE(Highlighted(4));
  EXPECT_EQ(m.optionsSel, 4);
  // The highlight attribute must not stay set on the console, or whatever is written next would
  // come out highlighted.
  EXPECT_EQ(m.con.Attribute(), kNormalAttr);
}

TEST_F(OptionsMenuTest, UpAndDownWrapAround) {
  r->dev.Ext(scan::kUp);
  RunUntilIdle();
  EXPECT_EQ(m.optionsSel, 5);
  EXPECT_TRUE(Highlighted(5));
  EXPECT_FALSE(Highlighted(1));

  // The menu opens again with item 5 selected, as the first run left it, so Down wraps to 1.
  r->dev.Ext(scan::kDown);
  RunUntilIdle();
  EXPECT_EQ(m.optionsSel, 1);
  EXPECT_TRUE(Highlighted(1));
  EXPECT_FALSE(Highlighted(5));
}

TEST_F(OptionsMenuTest, TTogglesTheTraceMarkAtOnceAndSelectsTrazar) {
  r->dev.Key('T');
  RunUntilIdle();
  EXPECT_TRUE(m.traceOn);
  EXPECT_EQ(m.optionsSel, 2);
  // The mark takes the last of the item's 11 columns, so it lies within the highlight.
  EXPECT_EQ(r->Cells(51, 5, 11), "Trazar    √");
  EXPECT_TRUE(test::AttrsAre(r->screen(), 51, 5, 11, kHighlightAttr)) << "the mark too";
  EXPECT_FALSE(Highlighted(1));

  // traceOn outlives the interrupted first run, so the lower-case key turns it off again.
  r->dev.Key('t');
  RunUntilIdle();
  EXPECT_FALSE(m.traceOn);
  EXPECT_EQ(Item(2), "Trazar     ");
}

TEST_F(OptionsMenuTest, EnterOnTrazarTogglesWithoutMovingTheSelection) {
  m.optionsSel = 2;
  r->dev.Key(key::kEnter);
  RunUntilIdle();
  EXPECT_TRUE(m.traceOn);
  EXPECT_EQ(m.optionsSel, 2);
  EXPECT_EQ(Item(2), "Trazar    √");
  EXPECT_TRUE(Highlighted(2));
}

TEST_F(OptionsMenuTest, TheTraceMarkShowsOnOpeningWhateverIsSelected) {
  m.traceOn = true;
  RunUntilIdle();
  EXPECT_EQ(r->Cells(61, 5, 1), "√");
  EXPECT_TRUE(test::AttrsAre(r->screen(), 51, 5, 11, kNormalAttr));
  EXPECT_TRUE(Highlighted(1));
}

TEST_F(OptionsMenuTest, ResetSelectsItemThreeWhichThenReadsReiniciar) {
  m.pc = 37;
  r->dev.Key('r');
  RunUntilIdle();
  EXPECT_EQ(m.pc, 1);
  EXPECT_EQ(m.optionsSel, 3);
  EXPECT_EQ(Item(3), "Reiniciar  ");
  EXPECT_TRUE(Highlighted(3));
}

TEST_F(OptionsMenuTest, ReiniciarStaysUntilTheMenuClosesAndOnlyThen) {
  // Down moves the highlight from item 3 to 4 but must leave the longer label standing.
  r->dev.Key('R').Ext(scan::kDown);
  RunUntilIdle();
  EXPECT_EQ(Item(3), "Reiniciar  ");
  EXPECT_FALSE(Highlighted(3));
  EXPECT_TRUE(Highlighted(4));

  r->dev.Key(key::kEsc);
  Run();  // opened afresh with item 4 selected
  EXPECT_EQ(Item(3), "Reinicio   ");

  m.optionsSel = 3;
  r->dev.Key(key::kEsc);
  Run();
  EXPECT_EQ(Item(3), "Reiniciar  ") << "opened with item 3 selected";
}

TEST_F(OptionsMenuTest, EnterRunsTheSelectedItem) {
  m.optionsSel = 3;
  m.pc = 9;
  // Enter runs the reset and the menu stays open, so Esc is needed to close it.
  r->dev.Key(key::kEnter).Key(key::kEsc);
  Run();
  EXPECT_EQ(m.pc, 1);
  m.optionsSel = 1;
  // Enter opens the speed dialog, 2 sets the speed and closes it at once, and Esc closes the menu.
  r->dev.Key(key::kEnter).Key('2').Key(key::kEsc);
  Run();
  EXPECT_EQ(m.speed, 2);
  m.optionsSel = 5;
  // The first Enter opens the information window, the second closes it, and Esc closes the menu.
  r->dev.Key(key::kEnter).Key(key::kEnter).Key(key::kEsc);
  Run();
  EXPECT_EQ(r->dev.beeps(), 0);
}

TEST_F(OptionsMenuTest, KeysOutsideTheSetBeepAndIdleKeysDoNothing) {
  // Refused: G, g and the lower-case h and p. Accepted and idle: the capitals H and P, and the
  // extended keys of the set other than Up and Down.
  r->dev.Type("GghpHP").Ext(scan::kPgUp).Ext(scan::kIns).Ext(scan::F(7)).Ext(scan::kCtrlRight);
  RunUntilIdle();
  EXPECT_EQ(r->dev.beeps(), 4);
  EXPECT_EQ(m.optionsSel, 1);
  EXPECT_TRUE(Highlighted(1));
  EXPECT_FALSE(m.traceOn);
}

TEST_F(OptionsMenuTest, AnExtendedKeyWithTheCodeOfEscDoesNotCloseIt) {
  // The scan code of Alt with ] is 27, the character code of Esc. The menu must take it silently
  // and wait on, leaving the real Esc to close it.
  r->dev.Ext(scan::Alt(']')).Key(key::kEsc);
  Run();
  EXPECT_EQ(r->dev.beeps(), 0);
  EXPECT_TRUE(Highlighted(1));
}

TEST_F(OptionsMenuTest, AAndIOpenTheirWindowsInBothCases) {
  m.alphabet = CharSet{' ', '0'};
  r->dev.Key('a');
  RunUntilIdle();
  EXPECT_EQ(r->Cells(34, 13, 12), "│Alfabeto: 0");
  EXPECT_EQ(m.optionsSel, 4);

  // The exception left the alphabet window on the screen, on rows 12 to 14; row 6, read below,
  // lies clear of it.
  r->dev.Key('I');
  RunUntilIdle();
  EXPECT_EQ(r->Cells(2, 6, 35), "│            Archivo : decimal.tur ");
  EXPECT_EQ(m.optionsSel, 5);
}

TEST_F(OptionsMenuTest, TheWindowsCloseBackIntoTheMenuWithTheirItemSelected) {
  m.alphabet = CharSet{' ', '0'};
  const Screen before = r->screen();
  r->dev.Key('A').Key(key::kEsc).Key('i').Key(key::kEnter);
  RunUntilIdle();
  EXPECT_EQ(m.optionsSel, 5);
  EXPECT_TRUE(Highlighted(5));
  EXPECT_FALSE(Highlighted(4));
  EXPECT_FALSE(Highlighted(1));
  // Row 6 belonged to the information window and rows 12 to 14 to the alphabet window. The 47
  // columns end at 48, short of the open pull-down, which the earlier copy doesn't have.
  for (int y : {6, 12, 13, 14}) {
    EXPECT_EQ(r->Cells(2, y, 47), test::CellsText(before, 2, y, 47)) << "row " << y;
  }
  EXPECT_EQ(r->dev.beeps(), 0);
}

TEST_F(OptionsMenuTest, TheSpeedDialogOpensOverThePullDown) {
  m.optionsSel = 4;
  r->dev.Key('v');
  RunUntilIdle();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r->Cells(54, 5 + i, 5), kDialog[i]) << "row " << 5 + i;
  EXPECT_EQ(r->Cells(50, 5, 4), "│Tra") << "the pull-down beside it";
  // The highlight starts on the current speed, 3 after Startup, and row 8 is 5 + 3.
  EXPECT_TRUE(test::AttrsAre(r->screen(), 56, 8, 1, kHighlightAttr)) << "speed 3";
  for (int d : {1, 2, 4}) EXPECT_TRUE(test::AttrsAre(r->screen(), 56, 5 + d, 1, kNormalAttr));
  EXPECT_TRUE(Highlighted(1));
  // The dialog covers item 4 from column 54 on, so just its first three columns can be read. Item
  // 1 is on row 4, above the dialog, and can be checked in full.
  EXPECT_FALSE(test::AttrsAre(r->screen(), 51, 7, 3, kHighlightAttr)) << "item 4 no longer";
}

TEST_F(OptionsMenuTest, TheSpeedDialogsKeys) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    int16_t speed;
  };
  // Each case starts from speed 3. Down goes 3, 4, 1 and Up goes 3, 2, 1, 4, 3, wrapping at both
  // ends; the speed changes on Enter or a digit, not while the highlight moves. Alt with n has
  // scan code 49, the character code of 1, yet it must close the dialog without setting speed 1.
  const Case cases[] = {
      {"Down twice and Esc", {Extended(scan::kDown), Extended(scan::kDown), Plain(key::kEsc)}, 3},
      {"Down twice and Enter",
       {Extended(scan::kDown), Extended(scan::kDown), Plain(key::kEnter)},
       1},
      {"Up and Enter", {Extended(scan::kUp), Plain(key::kEnter)}, 2},
      {"Up four times and Enter",
       {Extended(scan::kUp), Extended(scan::kUp), Extended(scan::kUp), Extended(scan::kUp),
        Plain(key::kEnter)},
       3},
      {"a digit at once", {Plain('4')}, 4},
      {"a digit away from the highlight", {Extended(scan::kDown), Plain('2')}, 2},
      {"H and P and refused keys, then Enter",
       {Plain('H'), Plain('P'), Plain('5'), Plain('x'), Plain(key::kEnter)},
       3},
      {"an extended key with the code of a digit closes unchanged", {Extended(scan::Alt('n'))}, 3},
      {"so does one with the code of Esc", {Extended(scan::kDown), Extended(scan::Alt(']'))}, 3},
  };
  for (const Case& c : cases) {
    // A rig of its own for each case, because the speed chosen in one would be the starting
    // highlight of the next. The dialog is called directly here, with no menu around it.
    auto rig = test::MakeRig();
    Startup(rig->m);
    for (KeyEvent k : c.keys) rig->dev.Key(k);
    VelocityDialog(rig->m);
    EXPECT_EQ(rig->m.speed, c.speed) << c.what;
    EXPECT_EQ(rig->dev.KeysLeft(), 0U) << c.what << ": closes on its last key";
    EXPECT_EQ(rig->m.optionsSel, 1) << c.what;
  }
}

TEST_F(OptionsMenuTest, DownTwiceFromThreeHighlightsOneWithoutChangingTheSpeed) {
  r->dev.Key('V').Ext(scan::kDown).Ext(scan::kDown);
  // Without an Enter the dialog is still open, so the highlight has moved while the speed must not
  // have.
  RunUntilIdle();
  EXPECT_EQ(m.speed, 3);
  EXPECT_TRUE(test::AttrsAre(r->screen(), 56, 6, 1, kHighlightAttr));
  for (int d : {2, 3, 4}) {
    EXPECT_TRUE(test::AttrsAre(r->screen(), 56, 5 + d, 1, kNormalAttr)) << "digit " << d;
  }
}

TEST_F(OptionsMenuTest, AfterTheSpeedDialogVelocidadIsSelectedAndTheDialogIsGone) {
  m.optionsSel = 3;
  r->dev.Key('V').Key('4');
  RunUntilIdle();
  EXPECT_EQ(m.speed, 4);
  EXPECT_EQ(m.optionsSel, 1);
  EXPECT_TRUE(Highlighted(1));
  EXPECT_FALSE(Highlighted(3));
  for (int i = 0; i < 7; ++i) {
    std::string expected = kPullDown[i];
    if (i == 3) expected = "│Reiniciar  │";  // it was selected before V
    EXPECT_EQ(r->Cells(50, 3 + i, 13), expected) << "row " << 3 + i;
  }
  // The dialog's bottom edge was on row 10, one below the pull-down's, so redrawing the pull-down
  // alone would leave it behind.
  EXPECT_EQ(r->Cells(54, 10, 5), "     ") << "the main screen under the dialog";
}

TEST_F(OptionsMenuTest, FromTheMenuBarItLeavesTheScreenAsItWas) {
  r->dev.Key('o').Key('T').Key('V').Key('1').Key(key::kEsc);
  // The keys are merely queued so far, so this copy shows the screen before the bar has read one
  // of them.
  const Screen before = r->screen();
  MainMenu(m);
  // OptionsMenu by itself leaves its pull-down on the screen after Esc, so the match here rests on
  // the bar restoring the screen it saved before the command.
  EXPECT_EQ(r->screen().page, before.page);
  EXPECT_TRUE(m.traceOn);
  EXPECT_EQ(m.speed, 1);
  EXPECT_EQ(m.mainSel, 5);
}

}  // namespace
}  // namespace orv
