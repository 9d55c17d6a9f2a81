#include "machine/core/run_history.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "machine/core/step_core.h"
#include "support/instructions.h"

namespace orv {
namespace {

using test::Goto;
using test::If;
using test::kHalt;
using test::kLeft;
using test::kRight;
using test::Write;

struct Program {
  const char* name;
  std::vector<Instruction> code;
  int16_t head = kStartHead;
  std::vector<std::pair<int, char>> cells;  // besides blanks
};

// Programs whose runs change the tape on most steps, stop in each way a run stops, and pass through
// the core's fused slots.
const Program kPrograms[] = {
    // Binary counting over 10 cells to the x: the tape changes almost every step.
    {"BinaryCounter",
     {If('1', 9), If('x', 12), Write('1'), kRight, If(' ', 7), Goto(4), kLeft, Goto(1), Write('0'),
      kLeft, Goto(1), kHalt},
     kStartHead,
     {{490, 'x'}}},
    // The four-state busy beaver: halts after 107 of its transitions.
    {"BusyBeaver",
     {If('1', 5), Write('1'), kRight,     Goto(7),    kLeft,    Goto(7),     If('1', 11),
      Write('1'), kLeft,      Goto(1),    Write(' '), kLeft,    Goto(14),    If('1', 18),
      Write('1'), kRight,     kHalt,      kLeft,      Goto(20), If('1', 24), Write('1'),
      kRight,     Goto(20),   Write(' '), kRight,     Goto(1)},
     kStartHead,
     {}},
    // Writes its way right until it runs off the tape's last cell.
    {"OffTheTape", {Write('#'), kRight, Goto(1)}, 900, {}},
    // Sweeps between two marks for ever.
    {"Sweep",
     {kRight, If(' ', 1), kLeft, If(' ', 3), Goto(1)},
     kStartHead,
     {{300, '|'}, {700, '|'}}},
    // Falls off its last instruction.
    {"PastTheEnd", {Write('a'), kRight, If(' ', 1)}, kStartHead, {{560, 'z'}}},
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

std::unique_ptr<ProgramTable> TableOf(const Program& p) {
  auto t = std::make_unique<ProgramTable>();
  for (std::size_t i = 0; i < p.code.size(); ++i) (*t)[i + 1] = p.code[i];
  return t;
}

MachineAt StartOf(const Program& p) {
  MachineAt m;
  m.tape.fill(' ');
  for (const auto& [cell, symbol] : p.cells) m.tape[cell] = static_cast<uint8_t>(symbol);
  m.head = p.head;
  return m;
}

// A fresh run of `steps` steps with StepCore (a stop leaves the machine as it is).
MachineAt Fresh(const Program& p, const ProgramTable& t, uint64_t steps) {
  MachineAt m = StartOf(p);
  const auto count = static_cast<int16_t>(p.code.size());
  for (uint64_t i = 0; i < steps && m.pc <= count; ++i) {
    if (StepCore(t, m.tape, m.head, m.pc)) break;
  }
  return m;
}

// Runs `p` with StepCore for at most `limit` steps, telling the history every `every` steps (and at
// the end); the steps the run took.
uint64_t Record(RunHistory& h, const Program& p, const ProgramTable& t, uint64_t limit,
                uint64_t every) {
  MachineAt m = StartOf(p);
  const auto count = static_cast<int16_t>(p.code.size());
  h.Start(t, count, m);
  uint64_t steps = 0;
  while (steps < limit && m.pc <= count) {
    ++steps;
    const bool stopped = StepCore(t, m.tape, m.head, m.pc);
    if (stopped || steps % every == 0) h.Reached(steps, m);
    if (stopped) break;
  }
  h.Reached(steps, m);
  return steps;
}

std::string Describe(const MachineAt& m) {
  return "pc " + std::to_string(m.pc) + ", head " + std::to_string(m.head);
}

struct Way {
  const char* name;
  std::size_t room;  // checkpoints
  uint64_t every;    // steps between two reports of the run
};

// Roomy (no thinning), tight (thinned many times), and reports every step or in uneven batches.
const Way kWays[] = {
    {"Roomy", 1024, 1}, {"Tight", 3, 1}, {"TightBatches", 4, 777}, {"Batches", 64, 4096}};

class RunHistoryTest : public ::testing::TestWithParam<Program> {};

// Any step of the run, reached in any order, back and forth, is the machine a fresh run to that
// step leaves.
TEST_P(RunHistoryTest, AnyStepBackAndForthIsTheFreshRunToIt) {
  const Program& p = GetParam();
  const auto table = TableOf(p);
  for (const Way& way : kWays) {
    RunHistory h(way.room);
    const uint64_t last = Record(h, p, *table, 200'000, way.every);
    ASSERT_EQ(h.last(), last) << way.name;
    EXPECT_LE(h.checkpoints(), way.room) << way.name;
    std::mt19937 rng(5);
    std::vector<uint64_t> steps = {0, 1, last / 2, last - 1, last};
    for (int i = 0; i < 30; ++i)
      steps.push_back(std::uniform_int_distribution<uint64_t>(0, last)(rng));
    // Back one step at a time from somewhere in the middle, then forward again.
    const uint64_t mid = last / 3;
    for (uint64_t s = mid; s + 20 > mid && s > 0; --s) steps.push_back(s);
    for (uint64_t s = mid - std::min<uint64_t>(mid, 20); s <= std::min(last, mid + 5); ++s) {
      steps.push_back(s);
    }
    for (const uint64_t s : steps) {
      const MachineAt want = Fresh(p, *table, s);
      const MachineAt got = h.At(s);
      EXPECT_TRUE(got == want) << way.name << ", step " << s << " of " << last << ": "
                               << Describe(got) << " instead of " << Describe(want);
      if (testing::Test::HasFailure()) return;
    }
    EXPECT_TRUE(h.LastState() == Fresh(p, *table, last)) << way.name << ", the last state";
  }
}

// The run goes on from a step it went back to: what it reaches from there is the fresh run's.
TEST_P(RunHistoryTest, ARunGoesOnFromTheStepItWentBackTo) {
  const Program& p = GetParam();
  const auto table = TableOf(p);
  const auto count = static_cast<int16_t>(p.code.size());
  RunHistory h(4);
  const uint64_t last = Record(h, p, *table, 50'000, 100);
  const uint64_t back = last / 2;
  h.DropAfter(back);
  ASSERT_EQ(h.last(), back);
  MachineAt m = h.At(back);
  ASSERT_TRUE(m == Fresh(p, *table, back));
  // On again, one step at a time, to the old end.
  for (uint64_t s = back + 1; s <= last && m.pc <= count; ++s) {
    const bool stopped = StepCore(*table, m.tape, m.head, m.pc);
    h.Reached(s, m);
    if (stopped) break;
  }
  for (const uint64_t s : {back / 2, back, back + 1, (back + last) / 2, h.last()}) {
    EXPECT_TRUE(h.At(s) == Fresh(p, *table, s)) << "step " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RunHistoryTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

// The memory stays fixed however long the run: the checkpoints never pass their room, and they
// stay spread over the whole run, the early part as much as the late one, whether the run reports
// every step or in batches longer than the first spacing.
TEST(RunHistoryTest, KeepsItsRoomOverALongRunAndSpreadsTheCheckpoints) {
  const Program& sweep = kPrograms[3];
  const auto table = TableOf(sweep);
  for (const uint64_t every : {uint64_t{1}, uint64_t{7777}, uint64_t{20000}}) {
    RunHistory h(64);
    const uint64_t last = Record(h, sweep, *table, 3'000'000, every);
    EXPECT_EQ(last, 3'000'000u);
    EXPECT_LE(h.checkpoints(), 64u) << every;
    EXPECT_GE(h.checkpoints(), 32u) << every;
    // Evenly spread: no stretch without a checkpoint is longer than twice the average one.
    EXPECT_LE(h.LongestReplay(), 2 * last / h.checkpoints()) << every;
    EXPECT_TRUE(h.At(last - 1) == Fresh(sweep, *table, last - 1)) << every;
  }
}

}  // namespace
}  // namespace orv
