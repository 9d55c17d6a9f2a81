/*
 * Plays scripted keys into the file menu and checks what save, load and append do to the program
 * table, the flags, the screen and the files in a real temporary directory. The keys must be
 * queued before Menu() runs, because the command reads them as it goes. An empty key queue
 * afterwards proves that the menu closed where the test expected, so a command that leaves the
 * menu open needs one more Esc in the script. The last two tests skip the menu and hand a program
 * straight to OpenHandedProgram.
 */
#include "files/save_load.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "file_rig.h"

namespace orv {
namespace {

using test::FileRig;
using test::MakeFileRig;

using test::Records;

class SaveLoadTest : public testing::Test {
 protected:
  // The table counts from 1 and the expected list from 0. Comparing the count first keeps
  // leftovers in slots past the end of the program from mattering.
  bool ProgramIs(const std::vector<Instruction>& expected) const {
    if (r->m.count != static_cast<int16_t>(expected.size())) return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (!test::SameInstruction(r->m.program[i + 1], expected[i])) return false;
    return true;
  }
  // Loops that assign a new rig start each case with a fresh machine, key script and directory;
  // loops that keep it carry the flags, beeps and files over.
  std::unique_ptr<FileRig> r = MakeFileRig();
};

TEST_F(SaveLoadTest, SaveThenLoadGivesTheSameTable) {
  const std::vector<Instruction> program = {
      {OpWrite, 'a', 0}, {OpGoto, 'q', 7}, {OpIf, 'b', 1}, {OpHalt, 0, 0}};
  r->SetProgram(program);
  r->m.saved = false;
  r->dev.Type("S");
  r->Name("prog");
  r->Menu();
  EXPECT_TRUE(r->dev.Showed(14, "│File Name : decimal"));
  // Four instructions of four bytes make 16. Bytes 4 to 7 are the second record: operation,
  // symbol, then the target with its low byte first.
  const auto bytes = r->dir.Read("prog.tur");
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8),
            (std::vector<uint8_t>{0, 'q', 7, 0}))
      << "goto 7 keeps the symbol byte the slot held";
  EXPECT_TRUE(r->m.saved);
  EXPECT_EQ(r->m.fileName, "prog");
  EXPECT_EQ(r->m.fileMenuSel, 2);

  // A different program, a moved cursor and a set checked flag make it visible that the load
  // resets all three.
  r->SetProgram({{OpLeft, 0, 0}});
  r->m.cursor = 9;
  r->m.checked = true;
  // With unsaved work the load would first ask about saving and take the Enter below as a key for
  // that question.
  r->m.saved = true;
  r->dev.Type("c").Key(key::kEnter);  // the name just used is offered
  r->Menu();
  EXPECT_TRUE(ProgramIs(program));
  EXPECT_EQ(r->m.cursor, 1);
  EXPECT_FALSE(r->m.checked);
  EXPECT_TRUE(r->m.saved);
  // The alphabet comes from the write and the if; the 'q' stored with the goto is not counted.
  EXPECT_EQ(r->m.alphabet, (CharSet{'a', 'b'}));
  // Instruction 2 is listed on row 5. The saved image must hold the new listing, or closing the
  // menu would bring the old one back.
  EXPECT_EQ(r->MenuSaveCells(3, 5, 14), "   2 goto 7   ") << "the new listing under the menu";
}

TEST_F(SaveLoadTest, OverwriteQuestionTakesLowerCaseOnly) {
  const auto old = Records(3);
  for (const char answer : {'n', 's'}) {
    r->dir.Write("prog.tur", old);
    r->SetProgram({{OpHalt, 0, 0}});
    r->dev.Type("S");
    r->Name("prog").Type("SN").Key(key::kEsc).Key(answer);
    // The rig is shared by both answers and its beeps add up, so only the difference belongs to
    // this round.
    const int beeps = r->dev.beeps();
    r->Menu();
    EXPECT_EQ(r->dev.beeps() - beeps, 3) << "S, N and Esc are refused";
    EXPECT_EQ(test::CellsText(r->m.con.screen(), 4, 14, 29),
              std::string("│Reescribir: prog    (s/n)? ") + answer)
        << "the answer is echoed, and the box stays until the menu bar's restore";
    // After 's' the file holds the one new record of 4 bytes; after 'n' it still holds the three
    // old ones, 12 bytes.
    EXPECT_EQ(r->dir.Read("prog.tur").size(), answer == 's' ? 4u : 12u);
    EXPECT_EQ(r->dev.KeysLeft(), 0u) << "the menu closed on either answer";
  }
}

TEST_F(SaveLoadTest, AClickOnTheSOrTheNOfTheOverwriteQuestionAnswersIt) {
  // "(s/n)? " stands from column 25 of row 14; a click on its "/" comes first and answers nothing.
  const struct {
    int x;
    char answer;
  } cases[] = {{26, 's'}, {28, 'n'}};
  for (const auto& c : cases) {
    r = MakeFileRig();
    r->dir.Write("prog.tur", Records(3));
    r->SetProgram({{OpHalt, 0, 0}});
    r->dev.Type("S");
    r->Name("prog")
        .Key(PointerAt(Pointer::kClick, 27, 14))
        .Key(PointerAt(Pointer::kClick, c.x, 14));
    r->Menu();
    // Seven cells of question from column 25 put the echoed answer in column 32, the same place as
    // for a typed one.
    EXPECT_EQ(test::CellsText(r->m.con.screen(), 25, 14, 8), std::string("(s/n)? ") + c.answer)
        << c.answer;
    EXPECT_EQ(r->dir.Read("prog.tur").size(), c.answer == 's' ? 4u : 12u) << c.answer;
    EXPECT_EQ(r->dev.KeysLeft(), 0u) << c.answer;
    // A click beside the letters is passed over silently, unlike a wrong key, which beeps.
    EXPECT_EQ(r->dev.beeps(), 0) << c.answer;
  }
}

TEST_F(SaveLoadTest, LoadAsksToSaveUnderTheFileNameAndEscEndsIt) {
  r->SetProgram({{OpHalt, 0, 0}});
  r->m.saved = false;
  // The first Esc answers the question about saving, the second closes the menu.
  r->dev.Type("C").Key(key::kEsc).Key(key::kEsc);
  r->Menu();
  EXPECT_TRUE(r->dev.Showed(6, "│Salvar archivo   decimal ? (s/n)│"));
  EXPECT_FALSE(r->dev.Showed(14, "File Name")) << "Esc ends the load at once";
  EXPECT_TRUE(ProgramIs({{OpHalt, 0, 0}}));
  EXPECT_FALSE(r->m.saved);
  EXPECT_EQ(r->m.fileMenuSel, 1);
}

TEST_F(SaveLoadTest, LoadAfterNGoesOnAndAMissingFileKeepsTheMenuOpen) {
  r->SetProgram({{OpHalt, 0, 0}});
  r->m.saved = false;
  r->dev.Type("C").Type("n");
  // Enter dismisses the message about the missing file, and Esc then leaves the menu.
  r->Name("none").Key(key::kEnter).Key(key::kEsc);
  r->Menu();
  EXPECT_TRUE(r->dev.Showed(14, "│no tal archivo,<RETURN> para  continuar"));
  EXPECT_TRUE(ProgramIs({{OpHalt, 0, 0}}));
  // A missing file does not count as a cancelled command, whereas a file that the loader refuses
  // does.
  EXPECT_FALSE(r->m.cancelled);
  EXPECT_EQ(r->dev.KeysLeft(), 0u) << "the last Esc closed the still open menu";
}

TEST_F(SaveLoadTest, AppendMovesTargetsAndNeverAsksToSave) {
  // The second target is 0x0BB7, which is 2999. Behind ten instructions each target moves up by
  // 10: 3 becomes 13, while 2999 would become 3009 and is held at 2999, the last slot.
  std::vector<uint8_t> file;
  for (Record rec : {Record{OpGoto, 0, 3, 0}, Record{OpGoto, 0, 0xB7, 0x0B}})
    file.insert(file.end(), rec.begin(), rec.end());
  r->dir.Write("a.tur", file);
  r->SetProgram(std::vector<Instruction>(10, {OpRight, 0, 0}));
  r->m.saved = false;
  r->dev.Type("A");
  r->Name("a");
  r->Menu();
  EXPECT_FALSE(r->dev.Showed(6, "Salvar archivo"));
  EXPECT_EQ(r->m.count, 12);
  EXPECT_EQ(r->m.program[11].target, 13);
  EXPECT_EQ(r->m.program[12].target, 2999);
  EXPECT_FALSE(r->m.saved);
  EXPECT_EQ(r->m.fileMenuSel, 3);
  EXPECT_EQ(r->MenuSaveCells(3, 15, 14), "  12 goto 2999") << "the listing under the menu";
}

TEST_F(SaveLoadTest, AppendOntoASavedProgramMarksItUnsavedWhetherOrNotTheFileIsThere) {
  r->dir.Write("a.tur", Records(2));
  struct Case {
    std::string name;
    int16_t count;
  };
  // One instruction plus the two in the file gives 3; the missing file leaves the count at 1, yet
  // the saved flag is cleared all the same.
  for (const Case& c : {Case{"a", 3}, Case{"none", 1}}) {
    r->SetProgram({{OpHalt, 0, 0}});
    r->m.saved = true;
    r->dev.Type("A");
    r->Name(c.name);
    if (c.count == 1) r->dev.Key(key::kEnter).Key(key::kEsc);  // past the message, out of the menu
    r->Menu();
    EXPECT_FALSE(r->m.saved) << c.name;
    EXPECT_EQ(r->m.count, c.count) << c.name;
    EXPECT_EQ(r->dev.KeysLeft(), 0u) << c.name;
  }
}

TEST_F(SaveLoadTest, LoadTakesAFullTableAndRefusesMore) {
  struct Case {
    std::size_t bytes;
    const char* message;  // nullptr: it loads
  };
  // 2999 records fill the table and 3000 are one too many. 29 bytes are seven records and one
  // stray byte, so the format is refused.
  const Case cases[] = {
      {4 * 2999, nullptr},
      {4 * 3000, "programa muy grande,"},
      {4 * 7 + 1, "formato ilegal,"},
  };
  for (const Case& c : cases) {
    auto bytes = Records(3000, {OpWrite, 'w', 0, 0});
    bytes.resize(c.bytes);
    r->dir.Write("big.tur", bytes);
    r->SetProgram({{OpHalt, 0, 0}});
    // Showed() searches all screens kept so far, so a message from the case before would otherwise
    // count for this one.
    r->dev.waits.clear();
    r->dev.Type("C");
    r->Name("big");
    if (c.message) r->dev.Key(key::kEnter);
    r->Menu();
    EXPECT_EQ(r->dev.KeysLeft(), 0u) << c.bytes << ": the menu closes either way";
    if (!c.message) {
      EXPECT_EQ(r->m.count, 2999);
      continue;
    }
    EXPECT_TRUE(r->dev.Showed(14, c.message)) << c.bytes;
    // A refused file leaves the old program standing, so it must be judged before the table is
    // touched.
    EXPECT_TRUE(ProgramIs({{OpHalt, 0, 0}})) << c.bytes;
    EXPECT_TRUE(r->m.cancelled);
  }
}

TEST_F(SaveLoadTest, FileThatMayNotBeWrittenEndsTheSaveWithoutAWord) {
  const auto old = Records(2);
  r->dir.Write("prog.tur", old);
  r->SetProgram({{OpHalt, 0, 0}});
  r->m.saved = false;
  r->fs.Fail(FileCall::kOpenReadWrite, 0, EACCES, true);  // as a read-only file, even for root
  r->dev.Type("S");
  // No question and no message comes up, so the Esc after the name goes to the menu, which is
  // still open.
  r->Name("prog").Key(key::kEsc);
  r->Menu();
  EXPECT_FALSE(r->dev.Showed(14, "Reescribir"));
  EXPECT_EQ(r->dir.Read("prog.tur"), old);
  EXPECT_FALSE(r->m.saved);
  EXPECT_EQ(r->dev.KeysLeft(), 0u);
}

TEST_F(SaveLoadTest, ReadOnlyFileLoads) {
  r->dir.Write("ro.tur", Records(2));
  ::chmod((r->dir / "ro.tur").c_str(), 0444);
  r->dev.Type("C");
  r->Name("ro");
  r->Menu();
  EXPECT_EQ(r->m.count, 2);
  // The calls are counted because root could open a read-only file for writing and the load would
  // succeed regardless.
  EXPECT_EQ(r->fs.Calls(FileCall::kOpenReadWrite), 0) << "Load opens for reading only";
}

TEST_F(SaveLoadTest, EscAtTheFileNameChangesNothing) {
  r->SetProgram({{OpHalt, 0, 0}});
  for (const char command : {'S', 'C', 'A'}) {
    r->dev.Key(command).Type("xy").Key(key::kEsc).Key(key::kEsc);
    r->Menu();
    // The typed "xy" is dropped with the field; the name changes only when it is entered.
    EXPECT_EQ(r->m.fileName, "decimal") << command;
    EXPECT_TRUE(r->m.cancelled) << command;
    EXPECT_TRUE(ProgramIs({{OpHalt, 0, 0}})) << command;
    EXPECT_TRUE(r->m.saved) << command;
    EXPECT_EQ(r->dev.KeysLeft(), 0u) << command;
  }
  EXPECT_TRUE(r->dir.Names().empty());
}

// A program handed over at start-up (the page's link): unsaved under its name; its tape only when
// the tape editor could have made it.
TEST_F(SaveLoadTest, AHandedProgramIsUnsavedWorkAndItsTapeIsTakenOnlyWhole) {
  struct Case {
    const char* name;
    std::size_t cells;
    uint8_t odd;  // put in cell 7: a symbol of the program, a blank, or one the program lacks
    int head;
    bool taken;
  };
  // Only a tape of exactly 1000 cells, each blank or a symbol of the program, with the head on
  // cells 1 to 1000, is accepted.
  const Case cases[] = {
      {"a tape of the program's symbols", 1000, 'a', 1000, true},
      {"a blank tape, the head on cell 1", 1000, ' ', 1, true},
      {"a symbol the program lacks", 1000, 'z', 500, false},
      {"a control byte", 1000, 10, 500, false},
      {"one cell short", 999, 'a', 500, false},
      {"one cell too many", 1001, 'a', 500, false},
      {"the head off the tape", 1000, 'a', 1001, false},
  };
  for (const Case& c : cases) {
    r = MakeFileRig();
    r->dir.Write("p", {5, 'a', 0, 0, 4, 0, 0, 0});  // write a, halt
    std::vector<uint8_t> tape(c.cells, ' ');
    // The machine's tape counts from 1, so byte 6 of the file is cell 7.
    tape[6] = c.odd;
    r->dir.Write("t", tape);
    OpenHandedProgram(r->m, r->fs, {r->dir / "p", "linked", false, r->dir / "t", c.head});
    EXPECT_EQ(r->m.count, 2) << c.name;
    EXPECT_EQ(r->m.fileName, "linked") << c.name;
    EXPECT_FALSE(r->m.saved) << c.name;
    // Tape and head are taken together: a good tape with the head on 1001 leaves the tape blank
    // and the head at its start.
    EXPECT_EQ(r->m.tape[7], c.taken ? c.odd : ' ') << c.name;
    EXPECT_EQ(r->m.head, c.taken ? c.head : kStartHead) << c.name;
  }
}

TEST_F(SaveLoadTest, AHandedProgramTheLoaderRefusesLeavesAnEmptyProgram) {
  r->dir.Write("ragged", {4, 0, 0});
  // One Enter for each of the two messages; the two key reads are the two screens examined below.
  r->dev.Key(key::kEnter).Key(key::kEnter);
  OpenHandedProgram(r->m, r->fs, {r->dir / "ragged", "x", false, "", 0});
  OpenHandedProgram(r->m, r->fs, {"", "x", true, "", 0});
  ASSERT_EQ(r->dev.waits.size(), 2U);
  for (const Screen& s : r->dev.waits)
    EXPECT_NE(test::RowText(s, 14).find("formato ilegal,"), std::string::npos);
  EXPECT_EQ(r->m.count, 0);
  // An empty program is nothing to lose, so it is not marked as unsaved work.
  EXPECT_TRUE(r->m.saved);
}
}  // namespace
}  // namespace orv
