/*
 * Runs the file pull-down from scripted keys and clicks and checks the menu, the path prompt, and
 * what Nuevo and Fin do with and without unsaved changes. A test queues its input on r->dev and
 * calls r->Menu, which returns when the menu closes or an item is done, or throws ProcessExit for
 * Fin. The device keeps a copy of the screen for each wait for a key in dev.waits, so a test can
 * look back at prompts that are long gone. MenuSaveCells reads the screen saved under the menu,
 * and dir shows what was written to files.
 */
#include "files/file_menu.h"

#include <gtest/gtest.h>

#include "file_rig.h"
#include "machine/tape_view.h"

namespace orv {
namespace {

using test::FileRig;
using test::MakeFileRig;

class FileMenuTest : public testing::Test {
 protected:
  std::unique_ptr<FileRig> r = MakeFileRig();
};

// Seven items stand in rows 4 to 10, item n in row n + 3, so Up from item 1 must light row 10.
TEST_F(FileMenuTest, DrawsThePullDownAndWalksItWithWrapAround) {
  r->dev.Ext(scan::kUp).Ext(scan::kDown).Ext(scan::kDel).Type("HPh").Key(key::kEsc);
  r->Menu();
  // The first snapshot is taken before any key is read, and the one at index n after the n-th key
  // has been handled.
  const Screen& first = r->dev.waits.front();
  const char* rows[] = {"┌──────────┐", "│Cargar    │", "│Salvar    │",
                        "│Apendizar │", "│Nuevo     │", "│Directorio│",
                        "│Trayecto  │", "│Fin       │", "└──────────┘"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(test::CellsText(first, 1, 3 + i, 12), rows[i]);
  EXPECT_TRUE(test::AttrsAre(first, 1, 2, 7, kHighlightAttr)) << "Archivo";
  EXPECT_TRUE(test::AttrsAre(first, 2, 4, 10, kHighlightAttr)) << "Cargar";
  const Screen& afterUp = r->dev.waits[1];
  EXPECT_TRUE(test::AttrsAre(afterUp, 2, 10, 10, kHighlightAttr)) << "Up from Cargar is Fin";
  EXPECT_TRUE(test::AttrsAre(afterUp, 2, 4, 10, kNormalAttr));
  EXPECT_TRUE(test::AttrsAre(r->dev.waits[2], 2, 4, 10, kHighlightAttr)) << "Down from Fin";
  EXPECT_EQ(r->m.fileMenuSel, 1) << "Del, H and P do nothing";
  EXPECT_EQ(r->dev.beeps(), 1) << "only h is refused";
  EXPECT_EQ(r->dev.KeysLeft(), 0u);
  // Closing the menu also takes the highlight off its title in the bar.
  EXPECT_TRUE(test::AttrsAre(r->m.con.screen(), 1, 2, 7, kNormalAttr));
}

TEST_F(FileMenuTest, AnExtendedKeyWithTheCodeOfEscDoesNotCloseIt) {
  // The ] key has scan code 27, the same number as the Esc character, so the menu must look at
  // whether a key is extended and not just at its code.
  r->dev.Ext(scan::Alt(']')).Key(key::kEsc);
  r->Menu();
  EXPECT_EQ(r->dev.waits.size(), 2u) << "still open after Alt+]";
  EXPECT_EQ(r->dev.beeps(), 0);
  EXPECT_EQ(r->m.fileMenuSel, 1);
}

TEST_F(FileMenuTest, EscOnALoadingItemRedrawsTheListingIntoTheSavedScreen) {
  r->SetProgram({{OpHalt, 0, 0}});  // in the table, not yet on the screen
  r->dev.Key(key::kEsc);
  r->Menu();
  // Column 1 is also where the pull-down's frame stood, so these cells show both that the listing
  // was drawn and that the menu was gone before the screen was saved.
  EXPECT_EQ(r->MenuSaveCells(1, 4, 16), "║    1 halt     ") << "and no pull-down";
}

TEST_F(FileMenuTest, PathPromptReturnsToTheMenuWhichThenOpensOnIt) {
  r->m.pathName = "old/";
  // T opens the prompt and Esc returns to the menu; t opens it again for a new path, and the last
  // Esc closes the menu.
  r->dev.Type("T").Key(key::kEsc).Type("t");
  r->Name("x/").Key(key::kEsc);
  r->Menu();
  EXPECT_EQ(r->m.pathName, "x/");
  EXPECT_TRUE(r->dev.Showed(14, "│Tray.: old/"));
  EXPECT_TRUE(test::AttrsAre(r->dev.waits[1], 2, 9, 10, kHighlightAttr)) << "Trayecto marked";
  r->dev.Key(key::kEsc);
  // Emptied so that front is the first wait of the next call and not of the one just done.
  r->dev.waits.clear();
  r->Menu();
  EXPECT_TRUE(test::AttrsAre(r->dev.waits.front(), 2, 9, 10, kHighlightAttr));
  EXPECT_EQ(r->m.fileMenuSel, 6);
}

TEST_F(FileMenuTest, NewWithoutChangesEmptiesTheMachineAtOnce) {
  r->SetProgram({{OpRight, 0, 0}, {OpHalt, 0, 0}});
  // Marks on the tape and a changed speed would survive if only the program were emptied; the file
  // mask is the one setting here that is kept.
  r->m.tape[500] = 'x';
  r->m.speed = 1;
  r->m.maskName = "*.tur";
  r->dev.Type("n");
  r->Menu();
  EXPECT_FALSE(r->dev.Showed(6, "Salvar archivo"));
  EXPECT_EQ(r->m.count, 0);
  EXPECT_EQ(r->m.fileName, "NoName");
  EXPECT_TRUE(r->m.saved);
  EXPECT_EQ(r->m.speed, 3);
  EXPECT_EQ(r->m.maskName, "*.tur");
  EXPECT_EQ(r->m.fileMenuSel, 4);
  EXPECT_EQ(r->MenuSaveCells(2, 4, 78), std::string(78, ' ')) << "the empty listing";
  EXPECT_EQ(r->MenuSaveCells(41, kTapeRow, 1), " ");
  // Forty spaces put the head at column 41, the column of the tape cell checked above.
  EXPECT_EQ(r->MenuSaveCells(1, kHeadRow, 80), std::string(40, ' ') + "▲" + std::string(39, ' '));
}

TEST_F(FileMenuTest, NewWithChangesAsksAndEscGivesUp) {
  r->SetProgram({{OpHalt, 0, 0}});
  r->m.saved = false;
  // The first Esc gives up the question and the second closes the menu it falls back to.
  r->dev.Type("N").Key(key::kEsc).Key(key::kEsc);
  r->Menu();
  // Stops the test here if the question never came, since the next line would read past the end of
  // the snapshots.
  ASSERT_GE(r->dev.waits.size(), 2u);
  const Screen& question = r->dev.waits[1];
  EXPECT_EQ(test::CellsText(question, 20, 5, 34), "┌────────────────────────────────┐");
  EXPECT_EQ(test::CellsText(question, 20, 6, 34), "│Salvar archivo   Nuevo   ? (s/n)│");
  EXPECT_EQ(test::CellsText(question, 20, 7, 34), "└────────────────────────────────┘");
  EXPECT_TRUE(test::AttrsAre(question, 2, 7, 10, kHighlightAttr)) << "Nuevo, and only Nuevo";
  EXPECT_TRUE(test::AttrsAre(question, 2, 4, 10, kNormalAttr));
  EXPECT_TRUE(question.cursorVisible);
  // The text starts at column 21 and is 32 long, which puts the n of (s/n) at 51, where the cursor
  // waits.
  EXPECT_EQ(question.cursorX, 51);
  EXPECT_EQ(r->m.count, 1);
  EXPECT_EQ(r->m.fileMenuSel, 4);
  EXPECT_FALSE(r->m.saved);
}

TEST_F(FileMenuTest, NewWithChangesSavesOnSThenEmpties) {
  r->SetProgram({{OpHalt, 0, 0}, {OpLeft, 0, 0}});
  r->m.saved = false;
  r->dev.Type("N").Type("s");
  r->Name("kept");
  r->Menu();
  // Eight bytes for two instructions show that the save ran before the table was emptied.
  EXPECT_EQ(r->dir.Read("kept.tur").size(), 8u);
  EXPECT_EQ(r->m.count, 0);
  EXPECT_EQ(r->m.fileName, "NoName");
  EXPECT_EQ(r->m.fileMenuSel, 4);
  EXPECT_EQ(r->MenuSaveCells(2, 4, 78), std::string(78, ' '));
}

// On the rig the end of the process arrives as a ProcessExit exception. It is caught by hand
// because the code it carries is checked, and the screen can still be read afterwards.
TEST_F(FileMenuTest, QuitLeavesABlackScreenAndStatusZero) {
  r->dev.Type("F");
  try {
    r->Menu();
    FAIL() << "the process did not end";
  } catch (const ProcessExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  const Screen& s = r->m.con.screen();
  for (int y = 1; y <= kScreenRows; ++y) {
    EXPECT_TRUE(test::AttrsAre(s, 1, y, kScreenCols, kHighlightAttr)) << y;
    EXPECT_EQ(r->Row(y), std::string(80, ' ')) << y;
  }
  EXPECT_TRUE(s.cursorVisible);
}

// The question names the action that waits for it: Nuevo in its own case, antes for Fin. Esc goes
// back to the menu with Fin still chosen, while n goes on to the exit.
TEST_F(FileMenuTest, QuitWithChangesAsksWithAntes) {
  r->m.saved = false;
  r->dev.Type("f").Key(key::kEsc).Key(key::kEsc);
  r->Menu();
  EXPECT_TRUE(r->dev.Showed(6, "│Salvar archivo   antes   ? (s/n)│"));
  EXPECT_EQ(r->m.fileMenuSel, 7);
  EXPECT_TRUE(test::AttrsAre(r->dev.waits.back(), 2, 10, 10, kHighlightAttr)) << "back on Fin";
  r->dev.Type("F").Type("n");
  EXPECT_THROW(r->Menu(), ProcessExit);
  EXPECT_FALSE(r->dir.Exists("decimal.tur")) << "n saves nothing";
}

TEST_F(FileMenuTest, AClickOnAnItemRunsItAndOnItsFrameDoesNothing) {
  r->m.pathName = "old/";
  // The frame left of Trayecto, then Trayecto's last column; the path prompt leaves with Esc.
  r->dev.Key(PointerAt(Pointer::kClick, 1, 9)).Key(PointerAt(Pointer::kClick, 11, 9));
  r->dev.Key(key::kEsc).Key(key::kEsc);
  r->Menu();
  EXPECT_TRUE(r->dev.Showed(14, "│Tray.: old/"));
  EXPECT_EQ(r->m.fileMenuSel, 6);
  EXPECT_EQ(r->dev.beeps(), 0);
}

TEST_F(FileMenuTest, AClickOnTheSOrTheNOfTheSaveQuestionAnswersIt) {
  struct Case {
    const char* name;
    int x;
    bool asksName;  // s: the save's File Name prompt comes
  };
  // "(s/n)" stands in columns 48 to 52 of row 6.
  const Case cases[] = {{"the s", 49, true}, {"the n", 51, false}};
  for (const Case& c : cases) {
    // Each case needs a new rig, because Nuevo has emptied the machine of the one before.
    // Replacing r is possible here since the fixture keeps no reference into it.
    r = MakeFileRig();
    r->SetProgram({{OpHalt, 0, 0}});
    r->m.saved = false;
    r->dev.Type("N");
    // The click on the slash comes first and must leave the question open, or the second click
    // would not reach it.
    r->dev.Key(PointerAt(Pointer::kClick, 50, 6)).Key(PointerAt(Pointer::kClick, c.x, 6));
    if (c.asksName) r->dev.Key(key::kEsc).Key(key::kEsc);
    r->Menu();
    // Compared with asksName and not just expected, so the case of the n also proves that no name
    // was asked for.
    EXPECT_EQ(r->dev.Showed(14, "File Name :"), c.asksName) << c.name;
    EXPECT_EQ(r->m.count, 0) << c.name << ": Nuevo went on";
    EXPECT_EQ(r->dev.beeps(), 0) << c.name << ": the / answers nothing, silently";
  }
}

}  // namespace
}  // namespace orv
