#include "simulation/run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "machine/tape_view.h"
#include "shell/startup.h"
#include "support/instructions.h"
#include "support/screen_text.h"

namespace orv {
namespace {

using test::Goto;
using test::kHalt;
using test::kLeft;
using test::kRight;
using test::Write;

// A machine after start-up holding `program`, not yet checked.
std::unique_ptr<test::Rig> RigWith(const std::vector<Instruction>& program) {
  auto r = test::MakeRig();
  Startup(r->m);
  for (std::size_t i = 0; i < program.size(); ++i) r->m.program[i + 1] = program[i];
  r->m.count = static_cast<int16_t>(program.size());
  return r;
}

// Puts the head on `cell` with the view as the tape editor's Home or End would leave it.
void PutHead(MachineState& m, int16_t cell) {
  WriteAt(m.con, m.headColumn, kHeadRow, " ");
  m.head = cell;
  m.tapeLeft = static_cast<int16_t>(cell <= 40 ? 1 : 961);
  m.headColumn = static_cast<int16_t>(1 + 2 * (cell - m.tapeLeft));
  RedrawTape(m);
  UpdateTapeView(m);
}

// The run markers in the listing area, as (column, row).
std::vector<std::pair<int, int>> RunMarkers(const Screen& s) {
  std::vector<std::pair<int, int>> at;
  for (int y = 4; y <= 19; ++y)
    for (int x = 2; x <= 79; ++x)
      if (s.CharAt(x, y) == 0x10) at.emplace_back(x, y);
  return at;
}

// The Enter that closes a message box, typed once the box is up: the run's own key polls never see
// it.
void AnswerBox(ScriptedDevice& dev) { dev.KeyAfterPolls(Plain(key::kEnter), 1L << 40); }

std::string BoxLine(const std::string& message) { return message + "<RETURN> para  continuar "; }

struct EndCase {
  const char* name;
  std::vector<Instruction> program;
  int16_t head;
  const char* message;  // nullptr: the run ends without one
  int16_t pcAfter, listTopAfter;
};

TEST(RunProgramTest, EachWayARunEndsWithItsMessageAndWhatItLeaves) {
  std::vector<Instruction> eighty(80, Write('1'));
  const EndCase cases[] = {
      {"halt", {Write('1'), kRight, kHalt}, 500, "HALT,", 1, 1},
      {"left on cell 1", {kLeft}, 1, "Fuera de la cinta, ", 1, 1},
      {"right on cell 1000", {kRight}, 1000, "Fuera de la cinta, ", 1, 1},
      {"past the last instruction", {Write('1')}, 500, "no hay instrucción HALT,", 1, 1},
      {"past instruction 80", eighty, 500, "no hay instrucción HALT,", 1, 81},
  };
  for (const EndCase& c : cases) {
    // Without the Enter the box stays up and can be read.
    auto open = RigWith(c.program);
    PutHead(open->m, c.head);
    EXPECT_THROW(RunProgram(open->m), ScriptExhausted) << c.name;
    EXPECT_THAT(open->Cells(11, 14, 49), testing::StartsWith(BoxLine(c.message))) << c.name;

    auto r = RigWith(c.program);
    MachineState& m = r->m;
    PutHead(m, c.head);
    AnswerBox(r->dev);
    RunProgram(m);
    EXPECT_EQ(r->dev.KeysLeft(), 0U) << c.name;
    EXPECT_EQ(m.pc, c.pcAfter) << c.name;
    EXPECT_EQ(m.listTop, c.listTopAfter) << c.name;
    EXPECT_TRUE(m.stopRun) << c.name;
    EXPECT_TRUE(m.checked) << c.name;
    EXPECT_EQ(r->Cells(23, 2, 6), "Correr") << c.name;
    EXPECT_TRUE(test::AttrsAre(r->screen(), 1, 2, 80, kNormalAttr)) << c.name;
    EXPECT_TRUE(RunMarkers(r->screen()).empty()) << c.name;
    EXPECT_EQ(r->Cells(m.headColumn, kHeadRow, 1), "▲") << c.name;
    EXPECT_EQ(r->Row(14), "║" + std::string(78, ' ') + "║") << c.name << ": the box is gone";
  }
}

TEST(RunProgramTest, WhatTheRunsLeaveOnTheTapeAndTheListing) {
  auto r = RigWith({Write('1'), kRight, kHalt});
  AnswerBox(r->dev);
  RunProgram(r->m);
  EXPECT_EQ(r->m.tape[500], '1');
  EXPECT_EQ(r->m.head, 501);
  EXPECT_EQ(r->Cells(41, kTapeRow, 3), "1│ ");
  EXPECT_EQ(r->Cells(43, kHeadRow, 1), "▲");
  EXPECT_EQ(r->Cells(3, 4, 14), "   1 write 1  ");
  EXPECT_EQ(r->Cells(3, 6, 14), "   3 halt     ");

  // A right on cell 1000 keeps the head there for the next run.
  auto edge = RigWith({kRight});
  PutHead(edge->m, 1000);
  AnswerBox(edge->dev);
  RunProgram(edge->m);
  EXPECT_EQ(edge->m.head, 1000);
  EXPECT_EQ(edge->m.tapeLeft, 961);

  // Falling through instruction 80 leaves a page of empty entries from 81.
  auto past = RigWith(std::vector<Instruction>(80, Write('1')));
  AnswerBox(past->dev);
  RunProgram(past->m);
  for (int y = 4; y <= 19; ++y) EXPECT_EQ(past->Row(y), "║" + std::string(78, ' ') + "║");
}

TEST(RunProgramTest, AnEmptyProgramDoesNothing) {
  auto r = test::MakeRig();
  Startup(r->m);
  const Screen before = r->screen();
  RunProgram(r->m);
  EXPECT_EQ(r->screen().page, before.page);
  EXPECT_FALSE(r->m.checked);
  EXPECT_EQ(r->dev.polls(), 0);
}

TEST(RunProgramTest, ABadTargetOpensTheEditorOnItAndRunsNothing) {
  auto r = RigWith({Write('1'), Goto(3)});
  MachineState& m = r->m;
  EXPECT_THROW(RunProgram(m), ScriptExhausted);
  EXPECT_THAT(r->Cells(11, 14, 49), testing::StartsWith(BoxLine("salto muy largo,")));

  auto run = RigWith({Write('1'), Goto(3)});
  run->dev.Key(key::kEnter).Key(key::kEsc);  // the message, then leave the editor
  RunProgram(run->m);
  EXPECT_EQ(run->dev.KeysLeft(), 0U);
  EXPECT_EQ(run->m.cursor, 2);
  EXPECT_FALSE(run->m.checked);
  EXPECT_EQ(run->m.tape[500], ' ') << "nothing was executed";
  EXPECT_EQ(run->m.pc, 1);
}

TEST(RunProgramTest, EscStopsBeforeTheNextInstructionAndTheNextRunGoesOnFromThere) {
  // Write, then right for ever: goto 2 never halts before the tape ends.
  auto r = RigWith({Write('1'), kRight, Goto(2)});
  MachineState& m = r->m;
  m.speed = 4;
  r->dev.KeyAfterPolls(Plain(key::kEsc), 5);  // seen at the sixth turn's poll
  RunProgram(m);
  EXPECT_EQ(r->dev.KeysLeft(), 0U) << "no message box";
  EXPECT_EQ(m.pc, 2) << "write, right, goto, right, goto ran; the right at 2 is due";
  EXPECT_EQ(m.head, 502);
  EXPECT_EQ(m.listTop, 1);
  EXPECT_TRUE(m.checked);
  EXPECT_TRUE(RunMarkers(r->screen()).empty());

  // The next run goes on with the right at 2: no new check, no write under the head.
  r->dev.KeyAfterPolls(Plain(key::kEsc), 1);
  RunProgram(m);
  EXPECT_EQ(m.tape[502], ' ');
  EXPECT_EQ(m.head, 503);
  EXPECT_EQ(m.pc, 3);
}

TEST(RunProgramTest, AGotoToItselfRunsUntilEscAndStartsAgainThere) {
  auto r = RigWith({Write('1'), Goto(2)});
  MachineState& m = r->m;
  m.speed = 4;
  r->dev.KeyAfterPolls(Plain(key::kEsc), 10000);
  RunProgram(m);
  EXPECT_EQ(r->dev.polls(), 10001);
  EXPECT_EQ(m.pc, 2);
  // Another key than Esc is dropped; the extended key's two halves take two turns.
  r->dev.KeyAfterPolls(Plain('x'), 3).Key(Extended(scan::kUp)).KeyAfterPolls(Plain(key::kEsc), 2);
  RunProgram(m);
  EXPECT_EQ(m.pc, 2);
  EXPECT_EQ(r->dev.KeysLeft(), 0U);
  EXPECT_EQ(r->dev.beeps(), 0);
}

// A run takes no Ctrl-Z: it suspends the program, and the run goes on after fg. The second half
// of an extended key (Alt+[ has scan code 26) is no Ctrl-Z.
TEST(RunProgramTest, CtrlZSuspendsAndTheRunGoesOn) {
  auto r = RigWith({Write('1'), Goto(2)});
  MachineState& m = r->m;
  m.speed = 4;
  r->dev.KeyAfterPolls(Plain(key::Ctrl('Z')), 3)
      .KeyAfterPolls(Extended(26), 3)
      .KeyAfterPolls(Plain(key::kEsc), 3);
  RunProgram(m);
  EXPECT_EQ(r->dev.suspends(), 1);
  EXPECT_EQ(r->dev.KeysLeft(), 0U);
  EXPECT_EQ(m.pc, 2);
}

TEST(RunProgramTest, TraceModeWaitsForAFreshEnterBeforeEveryTurn) {
  auto r = RigWith({Write('1'), kRight, kHalt});
  MachineState& m = r->m;
  m.traceOn = true;
  // An x already waiting is dropped; the Enter after it steps. The second turn refuses an "a" with
  // a beep and steps on the Enter behind it. The third turn's Esc ends the run before the halt.
  r->dev.Key('x').Key(key::kEnter);
  r->dev.KeyAfterPolls(Plain('a'), 1).Key(key::kEnter);
  r->dev.KeyAfterPolls(Plain(key::kEsc), 1);
  RunProgram(m);
  EXPECT_EQ(r->dev.KeysLeft(), 0U);
  EXPECT_EQ(r->dev.beeps(), 1);
  EXPECT_EQ(m.tape[500], '1');
  EXPECT_EQ(m.head, 501);
  EXPECT_EQ(m.pc, 3);
}

TEST(RunProgramTest, TraceModeShowsTheMarkerAndTheLabelWhileItWaits) {
  auto r = RigWith({Write('1'), kRight, kHalt});
  r->m.traceOn = true;
  r->dev.KeyAfterPolls(Plain(key::kEnter), 1);
  EXPECT_THROW(RunProgram(r->m), ScriptExhausted);
  EXPECT_TRUE(test::AttrsAre(r->screen(), 23, 2, 6, kHighlightAttr));
  EXPECT_EQ(RunMarkers(r->screen()), (std::vector<std::pair<int, int>>{{2, 5}}));
  EXPECT_EQ(r->Cells(41, kTapeRow, 1), "1");
  EXPECT_EQ(r->Cells(41, kHeadRow, 1), "▲");
}

TEST(RunProgramTest, PausesAfterEveryTurnByTheSpeed) {
  const int pauses[] = {90, 60, 30, 0};
  for (int16_t speed = 1; speed <= 4; ++speed) {
    auto r = RigWith({Write('1'), kRight, kHalt});
    r->m.speed = speed;
    AnswerBox(r->dev);
    RunProgram(r->m);
    EXPECT_EQ(r->dev.clockMs(), 3 * pauses[speed - 1])
        << "speed " << speed << ": the halting turn pauses too";
  }
  // The turn that sees Esc ends at once.
  auto r = RigWith({Goto(1)});
  r->m.speed = 1;
  r->dev.KeyAfterPolls(Plain(key::kEsc), 2);
  RunProgram(r->m);
  EXPECT_EQ(r->dev.clockMs(), 2 * 90);
}

TEST(RunProgramTest, TheListingFollowsPcAcrossPages) {
  std::vector<Instruction> program(200, Write('1'));
  program[1 - 1] = Goto(170);
  program[170 - 1] = Goto(90);
  program[90 - 1] = Goto(169);
  struct Seen {
    int16_t pc, listTop;
    std::pair<int, int> marker;
    const char* firstSlot;
  };
  const Seen seen[] = {
      {1, 1, {2, 4}, "   1 goto 170 "},     {170, 170, {2, 4}, " 170 goto 90  "},
      {90, 90, {2, 4}, "  90 goto 169 "},   {169, 90, {62, 19}, "  90 goto 169 "},
      {170, 170, {2, 4}, " 170 goto 90  "},
  };
  for (int enters = 0; enters < 5; ++enters) {
    auto r = RigWith(program);
    r->m.traceOn = true;
    for (int i = 0; i < enters; ++i) r->dev.KeyAfterPolls(Plain(key::kEnter), 1);
    EXPECT_THROW(RunProgram(r->m), ScriptExhausted);
    const Seen& s = seen[enters];
    EXPECT_EQ(r->m.pc, s.pc) << enters << " steps";
    EXPECT_EQ(r->m.listTop, s.listTop) << enters << " steps";
    EXPECT_EQ(RunMarkers(r->screen()), (std::vector<std::pair<int, int>>{s.marker}))
        << enters << " steps";
    EXPECT_EQ(r->Cells(3, 4, 14), s.firstSlot) << enters << " steps";
  }

  // A run that goes on from instruction 95 shows the page from 81.
  auto r = RigWith(program);
  r->m.checked = true;
  r->m.pc = 95;
  r->m.traceOn = true;
  EXPECT_THROW(RunProgram(r->m), ScriptExhausted);
  EXPECT_EQ(r->m.listTop, 81);
  EXPECT_EQ(RunMarkers(r->screen()), (std::vector<std::pair<int, int>>{{2, 18}}));
}

}  // namespace
}  // namespace orv
