/*
 * Drives EditProgram, and through MainMenu the same editor from the menu bar, with scripted keys,
 * then checks both the MachineState and the text left on a simulated screen. Each test fills the
 * program table, sets the cursor, queues keys on the rig's device and runs the editor until it
 * returns or the script runs dry. Table, cursor, page and screen persist between runs inside one
 * test, so a later run starts from what the earlier one left. Where the screen must be seen while
 * the editor still waits for a key, the test leaves the script short and expects ScriptExhausted.
 */
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/main_menu.h"
#include "shell/startup.h"
#include "support/screen_text.h"
#include "text/cp437.h"

namespace orv {
namespace {

// Fixture holding one rig per test. Startup runs once, before the test body, so the cases of a
// loop share the machine, the screen and the count of beeps.
class EditorTest : public testing::Test {
 protected:
  void SetUp() override { Startup(m); }

  // A program of n instructions, all right, unchanged since it was checked and saved.
  void Program(int n) {
    // Instructions count from 1, so entry 0 is left alone. Entries above n keep what an earlier
    // case put there, and neither m.cursor nor m.listTop is reset; callers set the cursor
    // themselves.
    for (int i = 1; i <= n; ++i) m.program[i] = {OpRight, 0, 0};
    m.count = static_cast<int16_t>(n);
    m.checked = true;
    m.saved = true;
  }
  // Call it after Program, which would overwrite the jump. It leaves checked and saved as they
  // are, so a flag found false later was cleared by the editor.
  void Goto(int at, int16_t target) { m.program[at] = {OpGoto, 0, target}; }
  // Runs the editor over the script given, which it must use up.
  void Edit() {
    // A script that is too short makes the editor throw ScriptExhausted and fails the test; one
    // that is too long leaves keys behind and fails the next line. Together they pin down the key
    // on which the editor returns.
    EditProgram(m);
    EXPECT_EQ(r->dev.KeysLeft(), 0U);
  }
  // The 14 columns of the slot of instruction i on the page shown.
  std::string Slot(int i) const {
    // A page is 80 slots, five columns of 16 rows, filled downwards. With listTop 1, instruction
    // 18 gives k = 17, so column 15 * 1 + 3 = 18 and row 1 + 4 = 5. Instruction i must be on the
    // page that listTop starts, or the sums point outside the slots.
    const int k = i - m.listTop;
    return r->Cells(15 * (k / 16) + 3, k % 16 + 4, 14);
  }
  // The marker cell stands just left of the slot: for instruction 18 on the first page, column 17
  // of row 5.
  std::string Marker(int i) const {
    const int k = i - m.listTop;
    return r->Cells(15 * (k / 16) + 2, k % 16 + 4, 1);
  }

  // Must stay declared before m: members are initialised in order of declaration, and m is a
  // reference into the rig that r owns.
  std::unique_ptr<test::Rig> r = test::MakeRig();
  MachineState& m = r->m;
};

TEST_F(EditorTest, JumpsFollowTheirInstructionsThroughInsertAndDelete) {
  struct Case {
    const char* what;
    int16_t cursor;
    std::vector<KeyEvent> keys;
    int16_t count;
    int16_t gotoAt2, gotoAt9;
    int at9;  // where the goto that stood at 9 stands now
  };
  // Deleting 5 pulls the target 7 down to 6, while the target 5 stays and now names the
  // instruction that moved up into that place. Inserting at 5 pushes both up, 5 to 6 and 7 to 8,
  // so each jump still reaches the instruction it named.
  const Case cases[] = {
      {"delete 5", 5, {Extended(scan::kDel)}, 9, 5, 6, 8},
      {"insert at 5", 5, {Extended(scan::kIns), Plain('l')}, 11, 6, 8, 10},
  };
  for (const Case& c : cases) {
    Program(10);
    Goto(2, 5);
    Goto(9, 7);
    m.cursor = c.cursor;
    for (KeyEvent k : c.keys) r->dev.Key(k);
    r->dev.Key(key::kEsc);
    Edit();
    EXPECT_EQ(m.count, c.count) << c.what;
    EXPECT_EQ(m.program[2].target, c.gotoAt2) << c.what;
    EXPECT_EQ(m.program[c.at9].op, OpGoto) << c.what;
    EXPECT_EQ(m.program[c.at9].target, c.gotoAt9) << c.what;
    EXPECT_FALSE(m.checked) << c.what;
    EXPECT_FALSE(m.saved) << c.what;
    // The slot is 14 wide: a number right-aligned in four, a space, then the text. The three
    // closing spaces fit only a target of one digit.
    EXPECT_EQ(Slot(2), "   2 goto " + std::to_string(c.gotoAt2) + "   ") << c.what;
  }
  // Looks at what the last case left, so the insert case has to stay last in the table.
  EXPECT_EQ(m.program[5].op, OpLeft);
  EXPECT_EQ(m.program[6].op, OpRight) << "the instruction that stood at 5";
}

// Elsewhere a jump to the deleted number keeps it, but here nothing moves up into 10, so the
// target falls to 9. The goto at 9 thereby ends up jumping to itself.
TEST_F(EditorTest, DeletingTheLastInstructionSendsItsJumpsToTheNewLast) {
  Program(10);
  Goto(2, 10);
  Goto(9, 10);
  Goto(4, 2999);  // out of range already: moves like any other
  m.cursor = 10;
  r->dev.Ext(scan::kDel).Key(key::kEsc);
  Edit();
  EXPECT_EQ(m.count, 9);
  EXPECT_EQ(m.cursor, 9);
  EXPECT_EQ(m.program[2].target, 9);
  EXPECT_EQ(m.program[9].target, 9);
  EXPECT_EQ(m.program[4].target, 2998);
  EXPECT_EQ(Slot(10), std::string(14, ' '));
}

// The first Esc gives up the entry and the second leaves the editor. Opening the slot moves
// instructions and jumps, and giving up has to bring back each one, the jump to slot 5 itself
// included. Both flags still end up false, unlike an entry given up at the end of the program.
TEST_F(EditorTest, InsThenEscLeavesTheProgramAsItWas) {
  Program(10);
  Goto(2, 5);
  Goto(5, 5);  // a jump to the very slot that is opened
  Goto(7, 9);
  m.program[8] = {OpIf, 'a', 1};
  m.program[9] = {OpIf, 'b', 3000};
  // Taken once the jumps and conditions are in place, since it is the reference for the comparison
  // after the run.
  const ProgramTable before = m.program;
  m.cursor = 5;
  r->dev.Ext(scan::kIns).Key(key::kEsc).Key(key::kEsc);
  Edit();
  EXPECT_EQ(m.count, 10);
  EXPECT_EQ(m.cursor, 5);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(m.program[i].op, before[i].op) << i;
    EXPECT_EQ(m.program[i].symbol, before[i].symbol) << i;
    EXPECT_EQ(m.program[i].target, before[i].target) << i;
  }
  EXPECT_FALSE(m.checked);
  EXPECT_FALSE(m.saved);
  EXPECT_EQ(Slot(5), "   5 goto 5   ");
}

TEST_F(EditorTest, DownOnTheLastInstructionAppends) {
  struct Case {
    int count;
    int16_t listTopAfter;
    int newColumn, newRow;  // where the new instruction is typed
  };
  // The positions follow from the slot sums. After 50 comes 51, k = 50: column 15 * 3 + 3 = 48,
  // row 2 + 4 = 6. After 80 the page starts at 2, so 81 has k = 79: column 15 * 4 + 3 = 63, row 15
  // + 4 = 19.
  const Case cases[] = {
      {50, 1, 48, 6},   // the slot below
      {16, 1, 18, 4},   // from the bottom row to the top of the next column
      {80, 2, 63, 19},  // the page's last slot is taken: the page scrolls on by one
  };
  for (const Case& c : cases) {
    Program(c.count);
    m.cursor = static_cast<int16_t>(c.count);
    // Two Escs are needed, one for the open entry and one for the editor. The scroll made for the
    // new slot stays even though the entry is given up, hence the same listTopAfter in both
    // halves.
    r->dev.Ext(scan::kDown).Key(key::kEsc);  // opened and left
    r->dev.Key(key::kEsc);
    Edit();
    EXPECT_EQ(m.count, c.count) << c.count;
    EXPECT_EQ(m.cursor, c.count) << c.count;
    EXPECT_EQ(m.listTop, c.listTopAfter) << c.count;
    EXPECT_EQ(r->Cells(c.newColumn, c.newRow, 14), std::string(14, ' ')) << c.count;
    EXPECT_TRUE(m.checked && m.saved) << "an entry left with Esc changes nothing";

    m.cursor = static_cast<int16_t>(c.count);
    // One Esc is enough here, because the letter h completes the instruction without Enter.
    r->dev.Ext(scan::kDown).Type("h").Key(key::kEsc);
    Edit();
    EXPECT_EQ(m.count, c.count + 1) << c.count;
    EXPECT_EQ(m.cursor, c.count + 1) << c.count;
    EXPECT_EQ(m.program[c.count + 1].op, OpHalt) << c.count;
    EXPECT_EQ(m.listTop, c.listTopAfter) << c.count;
    const std::string n = std::to_string(c.count + 1);
    EXPECT_EQ(r->Cells(c.newColumn, c.newRow, 14),
              std::string(4 - n.size(), ' ') + n + " halt     ");
    EXPECT_FALSE(m.checked || m.saved) << c.count;
  }
}

// Each append past the bottom slot moves the page by one, so listTop goes 1, 2, 3 and instruction
// 82 lands in the same last slot, column 63 of row 19, that 81 had just before.
TEST_F(EditorTest, AppendingScrollsPageAfterPage) {
  Program(80);
  m.cursor = 80;
  r->dev.Ext(scan::kDown).Type("l").Ext(scan::kDown).Type("r").Key(key::kEsc);
  Edit();
  EXPECT_EQ(m.count, 82);
  EXPECT_EQ(m.listTop, 3);
  EXPECT_EQ(Slot(3), "   3 right    ");
  EXPECT_EQ(Slot(81), "  81 left     ");
  EXPECT_EQ(Slot(82), "  82 right    ");
  EXPECT_EQ(r->Cells(63, 19, 14), "  82 right    ");
}

TEST_F(EditorTest, MovingAndPaging) {
  struct Case {
    const char* what;
    int count;
    int16_t cursor;
    std::vector<KeyEvent> keys;
    int16_t listTop, cursorAfter;
  };
  const auto ups = [](int n) { return std::vector<KeyEvent>(n, Extended(scan::kUp)); };
  // Takes the keys by value and returns them with k added, so a row can scroll first and then
  // press a paging key.
  const auto then = [](std::vector<KeyEvent> keys, KeyEvent k) {
    keys.push_back(k);
    return keys;
  };
  // The editor opens on the page of 80 that holds the cursor: 100 opens 81..160, and 2999 opens
  // 2961. Scrolling by Up shifts that start, and paging goes on from the shifted one: ten Ups from
  // 81 give 71, then PgDn gives 151; 36 Ups give 45, and PgUp stops at 1 rather than go below.
  // Left and Right stay put when 16 further would leave the page or the program: 70 + 16 = 86 is
  // past 80, and 10 + 16 = 26 is past 20.
  const Case cases[] = {
      {"Home", 200, 100, {Extended(scan::kHome)}, 81, 81},
      {"End", 200, 100, {Extended(scan::kEnd)}, 81, 160},
      {"End where the program ends", 20, 3, {Extended(scan::kEnd)}, 1, 20},
      {"Up within the page", 200, 100, {Extended(scan::kUp)}, 81, 99},
      {"Up on instruction 1", 200, 1, {Extended(scan::kUp)}, 1, 1},
      {"Up on a page top scrolls", 200, 81, ups(40), 41, 41},
      {"and again", 200, 81, ups(41), 40, 40},
      {"Down within the page", 200, 1, {Extended(scan::kDown)}, 1, 2},
      {"Down off the page scrolls", 100, 80, {Extended(scan::kDown)}, 2, 81},
      {"Right by 16", 200, 3, {Extended(scan::kRight)}, 1, 19},
      {"Right past the end", 20, 10, {Extended(scan::kRight)}, 1, 10},
      {"Right off the page", 200, 70, {Extended(scan::kRight)}, 1, 70},
      {"Left by 16", 200, 40, {Extended(scan::kLeft)}, 1, 24},
      {"Left off the page", 200, 10, {Extended(scan::kLeft)}, 1, 10},
      {"PgDn", 200, 5, {Extended(scan::kPgDn)}, 81, 81},
      {"PgDn on the last page", 100, 90, {Extended(scan::kPgDn)}, 81, 90},
      {"PgDn on a full last page", 160, 90, {Extended(scan::kPgDn)}, 81, 90},
      {"PgDn by whole pages", 200, 81, then(ups(10), Extended(scan::kPgDn)), 151, 151},
      {"PgUp", 200, 100, {Extended(scan::kPgUp)}, 1, 1},
      {"PgUp from 45", 200, 81, then(ups(36), Extended(scan::kPgUp)), 1, 1},
      {"PgUp on page 1", 200, 5, {Extended(scan::kPgUp)}, 1, 5},
      {"Down on 2999", 2999, 2999, {Extended(scan::kDown)}, 2961, 2999},
  };
  for (const Case& c : cases) {
    Program(c.count);
    m.cursor = c.cursor;
    for (KeyEvent k : c.keys) r->dev.Key(k);
    r->dev.Key(key::kEsc);
    Edit();
    EXPECT_EQ(m.listTop, c.listTop) << c.what;
    EXPECT_EQ(m.cursor, c.cursorAfter) << c.what;
    EXPECT_EQ(m.count, c.count) << c.what;
    EXPECT_TRUE(m.checked && m.saved) << c.what;
    // The count runs on over the cases, so this also says that a move which cannot be made is
    // ignored without a beep.
    EXPECT_EQ(r->dev.beeps(), 0) << c.what;
    const std::string n = std::to_string(m.listTop);
    // Ties the screen to listTop: the first slot must show the number the page now starts with.
    EXPECT_EQ(Slot(m.listTop), std::string(4 - n.size(), ' ') + n + " right    ") << c.what;
  }
}

TEST_F(EditorTest, PagingClearsTheWorkArea) {
  Program(100);
  m.cursor = 1;
  // The last column of slots spans 63 to 76, so painting instructions never touches column 78.
  WriteAt(m.con, 78, 10, "X");  // outside every slot: only a clear removes it
  r->dev.Ext(scan::kPgDn).Key(key::kEsc);
  Edit();
  EXPECT_EQ(r->Cells(78, 10, 1), " ");
  EXPECT_EQ(r->Cells(1, 10, 1), "║");
  EXPECT_EQ(Slot(100), " 100 right    ");
  // This slot showed instruction 21 on the first page; with the program ending at 100 nothing is
  // painted over it, so it must have been cleared.
  EXPECT_EQ(Slot(101), std::string(14, ' '));
}

TEST_F(EditorTest, AFullTableHasNoRoomForIns) {
  Program(2999);
  m.cursor = 2000;
  r->dev.Ext(scan::kIns);
  // The script ends while the box is open, which leaves its message on the screen to be read. The
  // run was cut off midway, so the second half sets up program and cursor afresh.
  EXPECT_THROW(EditProgram(m), ScriptExhausted);  // the box waits for Enter
  EXPECT_EQ(r->Cells(11, 14, 40), "no más espacio,<RETURN> para  continuar ");

  Program(2999);
  m.cursor = 2000;
  r->dev.Ext(scan::kIns).Key(key::kEsc).Key(key::kEnter).Key(key::kEsc);
  Edit();
  EXPECT_EQ(r->dev.beeps(), 1) << "only Enter closes the box";
  EXPECT_EQ(m.count, 2999);
  EXPECT_TRUE(m.checked && m.saved);
  EXPECT_EQ(Slot(2000), "2000 right    ") << "the box took itself away";
}

TEST_F(EditorTest, InsFillsTheTableFrom2998) {
  Program(2998);
  m.program[2998] = {OpHalt, 0, 0};
  m.cursor = 1;
  // The first Ins takes the last free place, 2999, and pushes the halt there from 2998. The second
  // finds the table full, so its Enter closes the box and enters no instruction.
  r->dev.Ext(scan::kIns).Type("l").Ext(scan::kIns).Key(key::kEnter).Key(key::kEsc);
  Edit();
  EXPECT_EQ(m.count, 2999);
  EXPECT_EQ(m.program[1].op, OpLeft);
  EXPECT_EQ(m.program[2999].op, OpHalt);
}

TEST_F(EditorTest, AnEmptyProgramStartsWithTheEntryOfInstruction1) {
  m.cursor = 1;
  // With no instructions to move among, a single Esc ends both the entry and the editor.
  r->dev.Key(key::kEsc);
  Edit();
  EXPECT_EQ(m.count, 0);
  EXPECT_EQ(m.cursor, 1);
  EXPECT_EQ(r->Cells(2, 4, 18), std::string(18, ' '));
  EXPECT_TRUE(m.saved);

  r->dev.Type("w1").Key(key::kEsc);
  Edit();
  EXPECT_EQ(m.count, 1);
  EXPECT_EQ(m.program[1].op, OpWrite);
  EXPECT_EQ(Slot(1), "   1 write 1  ");
  EXPECT_FALSE(m.saved);
  EXPECT_FALSE(m.checked);
}

// The script holds no Esc: the editor must return by itself once the program is empty, or it would
// ask for another key and throw. The cursor is left at 0, and the second run shows that the editor
// can start from there and bring it back to 1.
TEST_F(EditorTest, DeletingTheOnlyInstructionLeavesTheEditor) {
  Program(1);
  m.cursor = 1;
  r->dev.Ext(scan::kDel);
  Edit();
  EXPECT_EQ(m.count, 0);
  EXPECT_EQ(m.cursor, 0);
  EXPECT_FALSE(m.checked);
  EXPECT_FALSE(m.saved);
  EXPECT_EQ(Slot(1), std::string(14, ' '));
  EXPECT_EQ(r->Cells(2, 4, 1), " ") << "no marker left behind";

  r->dev.Type("h").Key(key::kEsc);
  Edit();
  EXPECT_EQ(m.count, 1);
  EXPECT_EQ(m.cursor, 1);
  EXPECT_EQ(Slot(1), "   1 halt     ");
}

TEST_F(EditorTest, DeletingTheOnlyInstructionOnItsPageShowsThePageOfTheNewLast) {
  Program(81);
  m.cursor = 81;  // the editor opens on the page 81..160, with 81 alone on it
  r->dev.Ext(scan::kDel);
  // Stops the editor while it waits, so the new page and its marker can be checked before a second
  // run goes on from the same cursor.
  EXPECT_THROW(EditProgram(m), ScriptExhausted);
  EXPECT_EQ(m.cursor, 80);
  EXPECT_EQ(m.listTop, 1);
  EXPECT_EQ(Slot(1), "   1 right    ");
  EXPECT_EQ(Marker(80), "→");
  r->dev.Ext(scan::kUp).Key(key::kEsc);
  Edit();
  EXPECT_EQ(m.cursor, 79);
  EXPECT_EQ(m.count, 80);
}

TEST_F(EditorTest, RetypeWithEnter) {
  Program(3);
  m.cursor = 2;
  r->dev.Key(key::kEnter).Key(key::kEsc);  // left at once: nothing changes
  // A goto needs the Enter after its number, where l or h is complete at the letter. The closing
  // Esc therefore leaves the editor, not an entry.
  r->dev.Key(key::kEnter).Type("g3\r").Key(key::kEsc);
  Edit();
  EXPECT_EQ(m.program[2].op, OpGoto);
  EXPECT_EQ(m.program[2].target, 3);
  EXPECT_EQ(m.count, 3);
  EXPECT_FALSE(m.checked || m.saved);
  EXPECT_EQ(Slot(2), "   2 goto 3   ");
}

TEST_F(EditorTest, IdleKeysAreTakenSilentlyAndTheAlphabetIsReadBeforeEveryKey) {
  Program(3);
  m.cursor = 1;
  // H (not Up), r, G, S and the space of the alphabet do nothing; x beeps until a write of x
  // has put it in the alphabet. An extended key with Esc's code is not Esc.
  r->dev.Type("HrGS x").Ext(27);
  r->dev.Key(key::kEnter).Type("wx").Type("x").Key(key::kEsc);
  Edit();
  // The one beep is the first x. The second comes after the write has put x in the program and is
  // silent; an alphabet read just once on opening would give two.
  EXPECT_EQ(r->dev.beeps(), 1);
  EXPECT_EQ(m.cursor, 1);
  EXPECT_EQ(m.program[1].op, OpWrite);
  EXPECT_EQ(m.program[2].op, OpRight);
}

TEST_F(EditorTest, EditarIsHighlightedAndTheCursorMarkedWhileItWaits) {
  Program(20);
  m.cursor = 18;
  // The highlight and the marker last only while the editor runs, so it is cut off at its first
  // wait for a key. The run below then leaves properly and both must be gone.
  EXPECT_THROW(EditProgram(m), ScriptExhausted);
  EXPECT_TRUE(test::AttrsAre(r->screen(), 13, 2, 6, kHighlightAttr));
  EXPECT_EQ(r->Cells(13, 2, 6), "Editar");
  EXPECT_EQ(Marker(18), "→");
  EXPECT_FALSE(r->screen().cursorVisible);

  r->dev.Ext(scan::kDown).Key(key::kEsc);
  Edit();
  EXPECT_TRUE(test::AttrsAre(r->screen(), 1, 2, 80, kNormalAttr));
  EXPECT_EQ(Marker(18), " ");
  EXPECT_EQ(Marker(19), " ");
  EXPECT_EQ(m.con.Attribute(), kNormalAttr);
}

TEST_F(EditorTest, TheMenuBarOpensTheEditor) {
  // The e opens the editor, which starts in the entry of instruction 1 as the program is empty.
  // The Esc leaves the editor and MainMenu returns with it, so one Esc serves for both.
  r->dev.Type("e").Type("l").Ext(scan::kDown).Type("h").Key(key::kEsc);
  MainMenu(m);
  EXPECT_EQ(m.count, 2);
  EXPECT_EQ(m.mainSel, 2);
  // Enter alone reopens the editor because the menu still has entry 2 selected. The cursor is
  // still on instruction 2, so Del removes the halt and leaves the left.
  r->dev.Key(key::kEnter).Ext(scan::kDel).Key(key::kEsc);
  MainMenu(m);
  EXPECT_EQ(m.count, 1);
  EXPECT_EQ(r->dev.KeysLeft(), 0U);
  EXPECT_EQ(r->Cells(1, 4, 18), "║    1 left       ");
}

TEST_F(EditorTest, AClickMovesTheCursorToItsLineAndTheWheelAsTheArrows) {
  struct Case {
    const char* name;
    int16_t cursor;
    Pointer what;
    int x, y;
    int16_t after;
  };
  // 20 instructions on the first page: 1 to 16 in the first column, 17 to 20 in the second.
  const Case cases[] = {
      {"the second column's marker column", 1, Pointer::kClick, 17, 5, 18},
      {"the first column's last cell", 20, Pointer::kClick, 16, 19, 16},
      {"the left frame", 5, Pointer::kClick, 1, 4, 5},
      {"the bottom frame", 5, Pointer::kClick, 5, 20, 5},
      {"below the program", 1, Pointer::kClick, 17, 9, 1},
      {"the menu bar", 5, Pointer::kClick, 2, 2, 5},
      {"wheel down", 5, Pointer::kWheelDown, 40, 10, 8},
      {"wheel down by the last, no new one", 19, Pointer::kWheelDown, 40, 10, 20},
      {"wheel up by the first", 2, Pointer::kWheelUp, 40, 10, 1},
  };
  for (const Case& c : cases) {
    Program(20);
    m.cursor = c.cursor;
    r->dev.Key(PointerAt(c.what, c.x, c.y)).Key(key::kEsc);
    Edit();
    EXPECT_EQ(m.cursor, c.after) << c.name;
    EXPECT_EQ(m.count, 20) << c.name;
  }
  EXPECT_EQ(r->dev.beeps(), 0);
}

}  // namespace
}  // namespace orv
