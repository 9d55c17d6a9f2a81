/*
 * Checks how the text of a jump target is judged and how one instruction is typed into its slot.
 * ParseTarget is tested on plain strings; EnterInstruction gets scripted keys, reads a kind letter
 * and then the symbol or target that kind needs, stores them in m.program at m.cursor and echoes
 * them at the screen position passed in. The tests share the order of queueing keys first,
 * entering next, and then comparing the table, the cells, the alphabet, the saved flag and the
 * beeps.
 */
#include "editor/instruction_entry.h"

#include <gtest/gtest.h>

#include <optional>

#include "shell/startup.h"
#include "support/screen_text.h"
#include "text/cp437.h"

namespace orv {
namespace {

TEST(ParseTargetTest, JudgesTheWholeText) {
  struct Case {
    std::string_view text;
    std::optional<int16_t> value;
  };
  // Accepted are leading spaces, then one plus sign, then decimal digits or $ with hex digits,
  // with a value from 1 to 2999: $BB7 is 11 * 256 + 11 * 16 + 7 = 2999. The values 65537 and
  // $10001 would both wrap to 1 in 16 bits, so the range has to be judged before narrowing.
  const Case cases[] = {
      {"7", 7},
      {"007", 7},
      {"+7", 7},
      {" 7", 7},
      {"  +12", 12},
      {"2999", 2999},
      {"1", 1},
      {"$BB7", 2999},
      {"$bb7", 2999},
      {"+$1F", 31},
      {"$0001", 1},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {"-0", std::nullopt},
      {"3000", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"-$", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"7 ", std::nullopt},
      {"$BB8", std::nullopt},
      {"65537", std::nullopt},
      {"99999", std::nullopt},
      {"$FFFF", std::nullopt},
      {"$10001", std::nullopt},
      {"1A", std::nullopt},
      {"+-3", std::nullopt},
      {"$+3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTarget(c.text), c.value) << '"' << c.text << '"';
}

class EntryTest : public testing::Test {
 protected:
  void SetUp() override { Startup(m); }
  // Types into the slot of `cursor` at (3, 4), from the script given.
  bool Enter(int16_t cursor) {
    // The cursor picks the table slot and the number shown, but not the place on the screen, which
    // is why instruction 7 can be typed at 3, 4.
    m.cursor = cursor;
    // Starts false, so a true result can only come from the entry itself.
    bool escaped = false;
    EnterInstruction(m, 3, 4, escaped);
    EXPECT_EQ(r->dev.KeysLeft(), 0U);
    EXPECT_FALSE(m.con.screen().cursorVisible);
    return escaped;
  }
  Instruction& at(int i) { return m.program[i]; }
  std::unique_ptr<test::Rig> r = test::MakeRig();
  MachineState& m = r->m;
};

// The cases retype the same slot, and the checks after the loop see the symbol and target of the
// last one, the if on a space. Its place at the end of the list matters.
TEST_F(EntryTest, EachKindInEitherCase) {
  struct Case {
    std::string_view keys;
    uint8_t op;
    std::string_view shown;
  };
  const Case cases[] = {
      {"l", OpLeft, "   7 left     "},     {"L", OpLeft, "   7 left     "},
      {"r", OpRight, "   7 right    "},    {"R", OpRight, "   7 right    "},
      {"h", OpHalt, "   7 halt     "},     {"H", OpHalt, "   7 halt     "},
      {"w1", OpWrite, "   7 write 1  "},   {"W}", OpWrite, "   7 write }  "},
      {"g12\r", OpGoto, "   7 goto 12  "}, {"G$BB7\r", OpGoto, "   7 goto $BB7"},
      {"ia3\r", OpIf, "   7 if a 3   "},   {"I 2999\r", OpIf, "   7 if   2999"},
  };
  for (const Case& c : cases) {
    // Set again for each case, because the entry before it has cleared it.
    m.saved = true;
    r->dev.Type(c.keys);
    EXPECT_FALSE(Enter(7)) << c.keys;
    EXPECT_EQ(at(7).op, c.op) << c.keys;
    EXPECT_EQ(r->Cells(3, 4, 14), c.shown) << c.keys;
    EXPECT_FALSE(m.saved) << c.keys;
  }
  EXPECT_EQ(at(7).symbol, ' ');
  EXPECT_EQ(at(7).target, 2999);
  EXPECT_TRUE(m.alphabet.Has('1') && m.alphabet.Has('}') && m.alphabet.Has('a'));
  EXPECT_EQ(r->dev.beeps(), 0);
}

// An entry writes the op and just the operands its kind has. Starting from if a 5, typing l leaves
// a and 5 in place, g9 replaces the 5, and wz replaces the a while the 9 stays.
TEST_F(EntryTest, UnusedFieldsKeepWhatTheSlotHeld) {
  at(3) = {OpIf, 'a', 5};
  m.alphabet.Add('a');
  r->dev.Type("l");
  Enter(3);
  EXPECT_EQ(at(3).op, OpLeft);
  EXPECT_EQ(at(3).symbol, 'a');
  EXPECT_EQ(at(3).target, 5);
  EXPECT_TRUE(m.alphabet.Has('a'));

  r->dev.Type("g9\r");
  Enter(3);
  EXPECT_EQ(at(3).symbol, 'a') << "a goto writes no symbol";
  r->dev.Type("wz");
  Enter(3);
  EXPECT_EQ(at(3).target, 9) << "a write writes no target";
}

TEST_F(EntryTest, EscAtTheKindPromptChangesNothing) {
  m.count = 5;
  at(4) = {OpGoto, 0, 2};
  m.saved = true;
  // A copy, so that a symbol added by the abandoned entry would show up as a difference.
  const CharSet alphabet = m.alphabet;
  r->dev.Key(key::kEsc);
  EXPECT_TRUE(Enter(4));
  EXPECT_EQ(r->Cells(3, 4, 14), "   4 goto 2   ") << "the instruction is shown again";
  EXPECT_EQ(at(4).op, OpGoto);
  EXPECT_EQ(at(4).target, 2);
  EXPECT_TRUE(m.saved);
  EXPECT_EQ(m.alphabet, alphabet);

  // Beyond the program the slot keeps just its number; the editor blanks it.
  WriteAt(m.con, 3, 4, "XXXXXXXXXXXXXX");
  r->dev.Key(key::kEsc);
  // Slot 6 lies beyond the count of 5, so there is no instruction to show again.
  EXPECT_TRUE(Enter(6));
  EXPECT_EQ(r->Cells(3, 4, 14), "   6          ");
  EXPECT_EQ(at(6).op, 0);
}

// The kind prompt compares key codes before it tells extended keys apart: Up has code 72, which is
// H, and is dropped without a beep, while Down has 80, which is P and no kind.
TEST_F(EntryTest, ExtendedKeysWithAnAcceptedCodePassSilently) {
  // Home, Up, PgUp and Ins share codes with G, H, I and R: taken and ignored. Down, End and x beep.
  r->dev.Ext(scan::kHome).Ext(scan::kUp).Ext(scan::kPgUp).Ext(scan::kIns);
  r->dev.Ext(scan::kDown).Ext(scan::kEnd).Type("x").Type("w");
  // At the symbol: extended keys with a code in 32..125 pass, Esc, Enter and Backspace beep.
  r->dev.Ext(scan::kLeft).Ext(scan::kDel).Ext(scan::F(1)).Key(key::kEsc).Key(key::kEnter);
  r->dev.Key(key::kBackspace).Key(0x80).Type("~").Type("#");
  Enter(2);
  EXPECT_EQ(at(2).op, OpWrite);
  EXPECT_EQ(at(2).symbol, '#');
  EXPECT_EQ(r->dev.beeps(), 3 + 5) << "Down, End, x; Esc, Enter, Backspace, 0x80 and ~";
  EXPECT_EQ(r->Cells(3, 4, 14), "   2 write #  ");
}

// The whole dialogue is queued before the entry starts, and the field opens again after each
// refusal until +7 is accepted.
TEST_F(EntryTest, ARefusedTargetIsClearedAndReadAgain) {
  // Each refused text stays in the reopened field; End and Backspace clear it for the next try.
  auto retry = [&](int typed, std::string_view next) {
    r->dev.Ext(scan::kEnd);
    for (int i = 0; i < typed; ++i) r->dev.Key(key::kBackspace);
    r->dev.Type(next);
  };
  r->dev.Type("g0\r");
  retry(1, "-5\r");
  retry(2, "3000\r");
  retry(4, "\r");
  retry(0, "12a\r");
  retry(3, "1 2\r");
  retry(3, "65537\r");
  retry(5, "");
  r->dev.Key(key::kEsc);  // leaves 65537 in the field, which is judged again
  retry(5, "+7\r");
  Enter(1);
  EXPECT_EQ(at(1).op, OpGoto);
  EXPECT_EQ(at(1).target, 7);
  EXPECT_EQ(r->Cells(3, 4, 14), "   1 goto +7  ") << "shown as typed";
  EXPECT_EQ(r->dev.beeps(), 0) << "refusals are silent";
}

TEST_F(EntryTest, EscInTheTargetFieldReopensItBlank) {
  r->dev.Type("g99").Key(key::kEsc);
  m.cursor = 1;
  // Called directly, since Enter expects a normal return and a hidden cursor, and here the script
  // ends inside the open field. The number and "goto " fill ten columns from 3, so the field
  // starts at 13.
  EXPECT_THROW(EnterInstruction(m, 3, 4, m.cancelled), ScriptExhausted);
  EXPECT_EQ(r->Cells(3, 4, 14), "   1 goto     ") << "the 99 was wiped";
  EXPECT_EQ(m.con.screen().cursorX, 13);
  EXPECT_EQ(m.con.screen().cursorY, 4);
  EXPECT_TRUE(m.con.screen().cursorVisible);
}

// The field starts at 63 + 10 = 73, so five characters reach 77, one beyond the slot's last column
// 76. The leading zeros count for the width but not for the value.
TEST_F(EntryTest, AFiveCharacterTargetRunsOnePastTheSlot) {
  r->dev.Type("g+0007\r");
  m.cursor = 80;
  EnterInstruction(m, 63, 19, m.cancelled);
  EXPECT_EQ(r->Cells(63, 19, 16), "  80 goto +0007 ");
  EXPECT_EQ(m.program[80].target, 7);
}

}  // namespace
}  // namespace orv
