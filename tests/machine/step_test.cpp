/*
 * Checks instructions executed singly by Step, a whole run made by Step and StepCore side by side,
 * and CheckProgram's judgement of jump targets. Each test builds its own rig, brings the machine
 * to its start state with ResetMachine and then overwrites the fields it needs; the reset comes
 * first because it would put count, head, pc and the view back. The table tests compare fields and
 * screen with expected values, while the long run compares two machines with each other.
 */
#include "machine/step.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/core/step_core.h"
#include "machine/reset_machine.h"
#include "machine/tape_view.h"
#include "support/screen_text.h"
#include "text/cp437.h"

namespace orv {
namespace {

// One instruction executed as the last of a five-instruction program, so a fall-through shows
// as pc = count + 1.
struct StepCase {
  const char* name;
  Instruction ins;
  int16_t head;    // the view is placed so that this cell is at `column`
  int16_t column;  // headColumn before the step
  uint8_t under;   // the tape cell under the head
  int16_t pc;      // afterwards
  int16_t headAfter;
  // Two columns per cell moved, and not kept within the view: from 79 a move right gives 81 and
  // from 1 a move left gives -1, since scrolling is left to UpdateTapeView.
  int16_t columnAfter;
  bool stops;
  uint8_t underAfter;  // the cell the head started on
};

// Serves both as the index of the tested instruction and as count, so an expected pc of 5 means
// the counter stayed put and 6 that it went on.
constexpr int16_t kAt = 5;

// A stop, whether by a halt, an unknown op or a move off either end of the tape, leaves pc, head
// and column as they were. 0xA0 differs from the space, 0x20, in the top bit alone, so that row
// fails if the comparison drops it.
const StepCase kStepCases[] = {
    {"goto", {OpGoto, 0, 2}, 500, 41, ' ', 2, 500, 41, false, ' '},
    {"goto itself", {OpGoto, 0, kAt}, 500, 41, ' ', kAt, 500, 41, false, ' '},
    {"if that jumps", {OpIf, 'a', 3}, 500, 41, 'a', 3, 500, 41, false, 'a'},
    {"if that falls through", {OpIf, 'a', 3}, 500, 41, 'b', 6, 500, 41, false, 'b'},
    {"if on the blank", {OpIf, ' ', 1}, 500, 41, ' ', 1, 500, 41, false, ' '},
    {"if compares all 8 bits", {OpIf, 0xA0, 1}, 500, 41, ' ', 6, 500, 41, false, ' '},
    {"if on a high symbol", {OpIf, 0xE1, 1}, 500, 41, 0xE1, 1, 500, 41, false, 0xE1},
    {"right", {OpRight, 0, 0}, 500, 41, ' ', 6, 501, 43, false, ' '},
    {"right out of the view", {OpRight, 0, 0}, 519, 79, ' ', 6, 520, 81, false, ' '},
    {"right on the last cell", {OpRight, 0, 0}, 1000, 79, ' ', kAt, 1000, 79, true, ' '},
    {"left", {OpLeft, 0, 0}, 500, 41, ' ', 6, 499, 39, false, ' '},
    {"left out of the view", {OpLeft, 0, 0}, 480, 1, ' ', 6, 479, -1, false, ' '},
    {"left on the first cell", {OpLeft, 0, 0}, 1, 1, ' ', kAt, 1, 1, true, ' '},
    {"halt", {OpHalt, 0, 0}, 500, 41, ' ', kAt, 500, 41, true, ' '},
    {"write", {OpWrite, 'x', 0}, 500, 41, ' ', 6, 500, 41, false, 'x'},
    {"unknown op 6", {6, 'x', 1}, 500, 41, 'a', kAt, 500, 41, false, 'a'},
    {"unknown op 255", {255, 'x', 1}, 500, 41, 'a', kAt, 500, 41, false, 'a'},
};

TEST(StepTest, EachKindOfInstruction) {
  for (const StepCase& c : kStepCases) {
    SCOPED_TRACE(c.name);
    auto r = test::MakeRig();
    MachineState& m = r->m;
    ResetMachine(m);
    m.count = kAt;
    m.program[kAt] = c.ins;
    m.head = c.head;
    m.headColumn = c.column;
    // Inverts column = 1 + 2 * (head - tapeLeft): head 519 at column 79 gives 519 - 39 = 480.
    m.tapeLeft = static_cast<int16_t>(c.head - (c.column - 1) / 2);
    m.tape[c.head] = c.under;
    // ResetMachine has drawn the marker at column 41; it is moved to the row's own column, so that
    // a blank marker row afterwards shows that Step erased it at headColumn.
    WriteAt(m.con, 41, kHeadRow, " ");
    WriteAt(m.con, c.column, kHeadRow, OneChar(kHeadMarker));
    int16_t pc = kAt;
    Step(m, pc);
    EXPECT_EQ(pc, c.pc);
    EXPECT_EQ(m.head, c.headAfter);
    EXPECT_EQ(m.headColumn, c.columnAfter);
    EXPECT_EQ(m.stopRun, c.stops);
    EXPECT_EQ(m.tape[c.head], c.underAfter);
    EXPECT_EQ(m.pc, 1) << "Step moves the counter it is given, not the global one";
    EXPECT_EQ(r->Row(kHeadRow), std::string(80, ' ')) << "the head marker is erased";
  }
}

TEST(StepTest, NeverClearsStopRun) {
  auto r = test::MakeRig();
  MachineState& m = r->m;
  ResetMachine(m);
  m.count = 1;
  m.program[1] = {OpWrite, 'x', 0};
  // A write does not stop a run by itself, so the flag can still be true afterwards only if Step
  // leaves an earlier stop alone.
  m.stopRun = true;
  int16_t pc = 1;
  Step(m, pc);
  EXPECT_TRUE(m.stopRun);
}

// Writes 1s rightwards up to a marker beyond the view, walks back left over them and halts: every
// kind of instruction, both ways of an if, and the view scrolled.
TEST(StepCoreTest, AgreesWithStep) {
  auto r = test::MakeRig();
  MachineState& m = r->m;
  ResetMachine(m);
  // From cell 500 the loop 1 to 4 fills cells 500 to 529, the # at 530 jumps to 5, and the loop 5
  // to 6 walks back to the blank at 499, where 7 leads to the halt.
  const std::vector<Instruction> prog = {
      {OpIf, '#', 5}, {OpWrite, '1', 0}, {OpRight, 0, 0}, {OpGoto, 0, 1},
      {OpLeft, 0, 0}, {OpIf, '1', 5},    {OpGoto, 0, 8},  {OpHalt, 0, 0},
  };
  for (std::size_t i = 0; i < prog.size(); ++i) m.program[i + 1] = prog[i];
  m.count = static_cast<int16_t>(prog.size());
  m.tape[530] = '#';

  // Copies taken before the first step, so that StepCore works on a machine of its own and a
  // difference in what either one writes shows up in the final tape comparison.
  ProgramTable program = m.program;
  Tape tape = m.tape;
  int16_t head = m.head;
  int16_t corePc = 1;
  int16_t pc = 1;
  int steps = 0;
  // The run takes 185 steps; the limit of 1000 ends the loop if the machine never stops, and the
  // check of stopRun below then fails.
  for (; steps < 1000 && !m.stopRun; ++steps) {
    const bool stopped = StepCore(program, tape, head, corePc);
    Step(m, pc);
    UpdateTapeView(m);
    ASSERT_EQ(stopped, m.stopRun) << "step " << steps;
    ASSERT_EQ(corePc, pc) << "step " << steps;
    ASSERT_EQ(head, m.head) << "step " << steps;
    // Scrolling must change tapeLeft and headColumn together: at cell 520 the view starts at 481
    // and the column is 79 again.
    ASSERT_EQ(m.headColumn, 1 + 2 * (m.head - m.tapeLeft));
  }
  EXPECT_TRUE(m.stopRun);
  EXPECT_EQ(m.program[pc].op, OpHalt);
  EXPECT_EQ(tape, m.tape);
  EXPECT_EQ(m.tape[529], '1');
  EXPECT_EQ(m.tape[500], '1');
  EXPECT_EQ(m.head, 499);
}

// One program for CheckProgram and what the check should leave behind; a passing row's cursor of 0
// is not used, as the test then expects the old cursor.
struct CheckCase {
  const char* name;
  std::vector<Instruction> prog;
  bool passes;
  int16_t cursor;        // the faulty instruction when the check fails
  const char* alphabet;  // besides the space
};

// A target is good from 1 to count. The alphabet collects the symbols of ifs and writes in program
// order, the faulty if's own included: with the fault at instruction 2, b is in and c is not.
const CheckCase kCheckCases[] = {
    {"an empty program", {}, true, 0, ""},
    {"a target equal to count", {{OpWrite, 'a', 0}, {OpIf, 'b', 3}, {OpGoto, 0, 3}}, true, 0, "ab"},
    {"targets of other kinds are not jumps",
     {{OpWrite, 'a', 0}, {OpHalt, 0, -5}, {OpRight, 0, 0}, {9, 'z', 0}},
     true,
     0,
     "a"},
    {"a target of count + 1", {{OpGoto, 0, 1}, {OpGoto, 0, 3}}, false, 2, ""},
    {"a target of 0", {{OpIf, 'q', 0}}, false, 1, "q"},
    {"a negative target", {{OpHalt, 0, 0}, {OpGoto, 0, -1}}, false, 2, ""},
    {"the lowest target", {{OpGoto, 0, -32768}}, false, 1, ""},
    {"the alphabet stops at the first fault",
     {{OpWrite, 'a', 0}, {OpIf, 'b', 9}, {OpWrite, 'c', 0}, {OpIf, 'd', 99}},
     false,
     2,
     "ab"},
};

TEST(CheckProgramTest, JumpTargetsAndAlphabet) {
  for (const CheckCase& c : kCheckCases) {
    SCOPED_TRACE(c.name);
    auto r = test::MakeRig();
    MachineState& m = r->m;
    ResetMachine(m);
    for (std::size_t i = 0; i < c.prog.size(); ++i) m.program[i + 1] = c.prog[i];
    m.count = static_cast<int16_t>(c.prog.size());
    m.program[m.count + 1] = {OpGoto, 0, 0};  // a leftover past the end is never judged
    // These fields start with values the check must replace or keep: a pass sets pc to 1 and keeps
    // the cursor, a failure keeps pc and moves the cursor. The two flags start as the opposite of
    // what is expected, and xyz must be replaced, not added to.
    m.pc = 7;
    m.cursor = 42;
    m.checked = !c.passes;
    m.jumpError = c.passes;
    m.alphabet = CharSet::Of("xyz");
    // Queued before the call, because the failure message reads a key and an empty script throws.
    // Passing rows get no key, so a read there would throw too.
    if (!c.passes) r->dev.Key(key::kEnter);
    const ScreenImage before = [&] {
      ScreenImage s;
      SaveScreen(m.con.Page(), s);
      return s;
    }();

    CheckProgram(m);

    EXPECT_EQ(m.checked, c.passes);
    EXPECT_EQ(m.jumpError, !c.passes);
    EXPECT_EQ(m.pc, c.passes ? 1 : 7);
    EXPECT_EQ(m.cursor, c.passes ? 42 : c.cursor);
    EXPECT_EQ(m.alphabet, CharSet::Of(std::string(" ") + c.alphabet));
    EXPECT_EQ(r->dev.KeysLeft(), 0u) << "a failure waits for Enter";
    EXPECT_EQ(0, std::memcmp(m.con.Page(), before.data(), before.size()))
        << "the screen is back as it was";
  }
}

TEST(CheckProgramTest, AFailureShowsItsMessage) {
  auto r = test::MakeRig();
  MachineState& m = r->m;
  ResetMachine(m);
  // The target is count + 1, the smallest one that is too far.
  m.program[1] = {OpGoto, 0, 2};
  m.count = 1;
  // With no Enter scripted the box stays up, and the read that finds the script empty ends the
  // call there.
  EXPECT_THROW(CheckProgram(m), ScriptExhausted);
  EXPECT_EQ(r->Cells(11, 14, 41), "salto muy largo,<RETURN> para  continuar ");
}

}  // namespace
}  // namespace orv
