#include "machine/core/threaded_core.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "machine/core/step_core.h"
#include "support/core_reference.h"
#include "support/instructions.h"

namespace orv {
namespace {

using test::Fast;
using test::Machine;
using test::Outcome;
using test::Reference;
using test::TableOf;
using test::Watching;

// Every translation, build and dispatch of the core against the reference. A run without a budget
// is tried only when the reference ends within `bound` steps.
// How often each ending came up, for the generated programs to show that they reach all of them.
using Endings = std::array<int, 4>;

void ExpectAgrees(const Machine& m, uint64_t budget, const std::string& name, uint64_t bound,
                  Endings* endings = nullptr) {
  const auto table = TableOf(m);
  const int16_t count = static_cast<int16_t>(m.program.size());
  const Watching bounded{bound};
  const Outcome free = Reference(m, bounded);
  const Outcome watchedFree = Reference(m, {bound, true});
  std::vector<Watching> ways = test::WaysWithBudget(budget);
  if (free.stop != CoreStop::kBudget) ways.push_back({});
  if (watchedFree.stop != CoreStop::kBudget) ways.push_back({std::nullopt, true});
  for (const Fusion fusion : {Fusion::kFull, Fusion::kUnfolded, Fusion::kNone}) {
    ThreadedProgram tp(*table, count, fusion);
    for (const Watching& w : ways) {
      if (w.view && !w.windowOnly && fusion == Fusion::kFull) continue;
      const Outcome want = Reference(m, w);
      if (endings) ++(*endings)[static_cast<int>(want.stop)];
      const std::string what = name + ", fusion " + std::to_string(static_cast<int>(fusion)) +
                               (w.budget ? ", budget " + std::to_string(*w.budget) : "") +
                               (w.watch ? ", watching" : "") + (w.view ? ", on the screen" : "") +
                               (w.small ? " (small)" : "") + (w.windowOnly ? " (window only)" : "");
      const Outcome threaded = Fast<kDefaultDispatch>(tp, m, w);
      EXPECT_EQ(threaded, want) << what;
      EXPECT_EQ(Fast<Dispatch::kSwitch>(tp, m, w), want) << what << ", switch";
    }
  }
}

using test::Goto;
using test::If;
using test::kHalt;
using test::kLeft;
using test::kRight;
using test::Write;

TEST(ThreadedCoreTest, AgreesWithStepCoreOnATableOfPrograms) {
  // The decimal counter of the examples, with its chain of ten ifs.
  std::vector<Instruction> counter = {If(' ', 5), kRight,  If(' ', 7), Goto(2),
                                      Write('0'), Goto(2), kLeft,      If('9', 37)};
  const char* digits = "0123456789";
  for (int d = 0; d < 9; ++d) counter.push_back(If(digits[d], static_cast<int16_t>(19 + 2 * d)));
  counter.push_back(Goto(40));
  for (int d = 1; d <= 9; ++d) {
    counter.push_back(Write(digits[d]));
    counter.push_back(Goto(2));
  }
  counter.insert(counter.end(), {Write('0'), kLeft, Goto(8), kRight, If(' ', 44), Write('9'),
                                 Goto(40), kLeft, kHalt});
  ASSERT_EQ(counter.size(), 45u);

  std::vector<Instruction> long2999;
  for (int i = 1; i < ProgramCapacity; ++i) {
    switch (i % 7) {
      case 0: long2999.push_back(Write('1')); break;
      case 1: long2999.push_back(kRight); break;
      case 2: long2999.push_back(If('1', static_cast<int16_t>(std::min(i + 2, 2999)))); break;
      case 3: long2999.push_back(If('x', ProgramCapacity)); break;
      case 4: long2999.push_back(Write('x')); break;
      case 5: long2999.push_back(kLeft); break;
      default: long2999.push_back(Goto(static_cast<int16_t>(i + 1))); break;
    }
  }
  long2999.push_back(Goto(1));  // instruction 2999 jumps back to the start
  ASSERT_EQ(long2999.size(), static_cast<std::size_t>(ProgramCapacity));

  // The four-state busy beaver of the examples: each state an if, and each way a write or not, a
  // move, and a goto to the next state's if.
  const std::vector<Instruction> beaver = {
      If('1', 5), Write('1'), kRight,     Goto(7),    kLeft,    Goto(7),     If('1', 11),
      Write('1'), kLeft,      Goto(1),    Write(' '), kLeft,    Goto(14),    If('1', 18),
      Write('1'), kRight,     kHalt,      kLeft,      Goto(20), If('1', 24), Write('1'),
      kRight,     Goto(20),   Write(' '), kRight,     Goto(1)};

  struct Case {
    const char* name;
    Machine machine;
    uint64_t budget;
  };
  using Cells = std::vector<std::pair<int, uint8_t>>;
  auto at = [](std::vector<Instruction> program, int16_t head = kStartHead, Cells cells = {},
               int16_t pc = 1) {
    return Machine{std::move(program), std::move(cells), head, pc};
  };
  const std::vector<Case> cases = {
      {"halt", at({Write('1'), kRight, kHalt}), 10},
      {"left off cell 1", at({kLeft, kLeft, kHalt}, 2), 10},
      {"right off cell 1000", at({kRight, Goto(1)}, 997), 100},
      {"write and right off cell 1000", at({Write('a'), kRight, Goto(1)}, 998), 100},
      {"write and left off cell 1", at({Write('a'), kLeft, Goto(1)}, 3), 100},
      {"a transition off cell 1000", at({Write('a'), kRight, If('a', 1), Goto(1)}, 997), 100},
      {"a transition through a goto off cell 1", at({Write('a'), Goto(3), kLeft, If(' ', 1)}, 3),
       100},
      {"past the end", at({Write('1'), If('1', 4), kHalt, kLeft}), 10},
      {"if falls off the end", at({If('x', 1)}), 10},
      {"a chain falls off the end", at({If('x', 1), If('y', 1), If('z', 2)}), 10},
      {"goto itself", at({kLeft, Goto(2)}), 1000},
      {"a cycle of gotos", at({Goto(2), Goto(3), Goto(1)}), 1001},
      {"unknown op", at({Write('1'), {6, 'x', 1}, kHalt}), 500},
      {"unknown op 255 first", at({{255, 0, 0}}), 7},
      {"jumps to the last instruction", at({If(' ', 4), kHalt, kHalt, Write('1'), If('1', 5)}), 20},
      {"chain with a repeated symbol",
       at({If('a', 4), If('b', 5), If('a', 6), kHalt, Write('b'), Goto(1)}, 500, {{500, 'a'}}), 50},
      {"chain entered in the middle",
       at({If('a', 5), If('b', 6), If('c', 7), If('d', 8), Goto(2), kHalt, kHalt, kHalt}, 500,
          {{500, 'd'}}, 2),
       50},
      {"chain entered at its last if",
       at({If('a', 2), If('b', 3), If('d', 1), kHalt}, 500, {{500, 'd'}}, 3), 50},
      {"start on the end slot", at({kHalt, kHalt}, 500, {}, 3), 10},
      {"decimal counter", at(counter, 500, {{500, '0'}, {501, '0'}, {502, '0'}}), 20000},
      {"decimal counter at the left end", at(counter, 1, {{1, '9'}, {2, '9'}}), 20000},
      {"decimal counter at the right end", at(counter, 999, {{999, '0'}, {1000, '0'}}), 20000},
      {"busy beaver", at(beaver), 200},
      {"busy beaver at the tape's left end", at(beaver, 3), 200},
      {"busy beaver at the tape's right end", at(beaver, 999), 200},
      {"a move and the if two gotos lead to",
       at({kRight, Goto(4), kHalt, Goto(5), If(' ', 1), kHalt}, 990), 100},
      {"a move and a chain a goto leads to",
       at({kLeft, Goto(3), If('a', 1), If(' ', 1), kHalt}, 10, {{5, 'a'}}), 100},
      {"2999 instructions", at(long2999), 20000},
      {"2999 instructions from the last", at(long2999, 500, {}, ProgramCapacity), 20000},
  };
  for (const Case& c : cases) {
    for (const uint64_t budget : {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{5},
                                  c.budget / 2 + 1, c.budget}) {
      ExpectAgrees(c.machine, budget, std::string(c.name) + ", budget " + std::to_string(budget),
                   200'000);
    }
  }
}

// A move and an if that jumps back to it run as one search over the block ahead: it must stop
// exactly where the steps one at a time do, at the tape's ends, at the first cell that differs,
// at every budget (those that end in the middle of a block most of all), on the screen's page
// and window, and under the loop watch.
TEST(ThreadedCoreTest, ScansStopWhereTheStepsDo) {
  using Cells = std::vector<std::pair<int, uint8_t>>;
  auto block = [](int from, int to, uint8_t symbol, Cells more = {}) {
    for (int c = from; c <= to; ++c) more.push_back({c, symbol});
    return more;
  };
  const std::vector<Instruction> sweep = {kRight, If(' ', 1), kLeft, If(' ', 3), Goto(1)};
  const std::vector<Instruction> seek = {kRight, If(' ', 4), Goto(1), kHalt};
  const struct {
    const char* name;
    Machine machine;
  } cases[] = {
      {"scan meets the tape's right end", {{kRight, If(' ', 1), kHalt}, {}, 500, 1}},
      {"scan meets the tape's left end", {{kLeft, If(' ', 1), kHalt}, {}, 500, 1}},
      {"scan from the last cell", {{kRight, If(' ', 1), kHalt}, {}, 1000, 1}},
      {"scan to the first cell that differs",
       {{kRight, If('1', 1), kHalt}, block(501, 800, '1'), 500, 1}},
      {"scan left to the first cell that differs",
       {{kLeft, If('1', 1), kHalt}, block(211, 499, '1'), 500, 1}},
      {"block shorter than a word", {{kRight, If('1', 1), kHalt}, block(501, 505, '1'), 500, 1}},
      {"block that ends a word's length before the tape's end",
       {{kRight, If('1', 1), kHalt}, block(501, 992, '1'), 500, 1}},
      {"scan over a control byte", {{kRight, If('\n', 1), kHalt}, block(501, 700, '\n'), 500, 1}},
      {"scan entered at its if", {{kRight, If('1', 1), kHalt}, block(500, 700, '1'), 500, 2}},
      {"scan through a goto between the move and the if",
       {{kRight, Goto(3), If('1', 1), kHalt}, block(501, 900, '1'), 500, 1}},
      {"seek through a goto between the move and the if",
       {{kLeft, Goto(4), kHalt, If('|', 6), Goto(1), kHalt}, {{130, '|'}}, 500, 1}},
      {"scan through a folded goto",
       {{kRight, If('1', 4), kHalt, Goto(1)}, block(501, 900, '1'), 500, 1}},
      {"write before a scan",
       {{Write('1'), kRight, If('1', 2), kHalt}, block(501, 650, '1'), 500, 1}},
      {"sweep between two marks", {sweep, {{100, '|'}, {900, '|'}}, 500, 1}},
      {"sweep between the tape's ends", {sweep, {}, 500, 1}},
      // The loop goes back by the if's other way: a search for the next cell that holds the
      // symbol.
      {"seek the next blank", {seek, block(501, 777, '1'), 500, 1}},
      {"seek meets the tape's right end", {seek, block(501, 1000, '1'), 500, 1}},
      {"seek to the left", {{kLeft, If('|', 4), Goto(1), kHalt}, {{120, '|'}}, 500, 1}},
      {"seek meets the tape's left end", {{kLeft, If('|', 4), Goto(1), kHalt}, {}, 500, 1}},
      {"seek over a control byte", {seek, block(501, 640, '\r'), 500, 1}},
  };
  // The scans are made: the first slot of a sweep is one, and of a seek.
  ThreadedProgram swept(*TableOf(cases[13].machine), 5);
  ASSERT_EQ(swept.slots()[1].kind, SlotKind::kRightScan);
  ASSERT_EQ(swept.slots()[3].kind, SlotKind::kLeftScan);
  ThreadedProgram sought(*TableOf(cases[15].machine), 4);
  ThreadedProgram throughGoto(*TableOf(cases[9].machine), 4);
  ASSERT_EQ(throughGoto.slots()[1].kind, SlotKind::kRightScan);
  ASSERT_EQ(sought.slots()[1].kind, SlotKind::kRightSeek);
  for (const auto& c : cases) {
    for (const uint64_t budget :
         {0, 1, 2, 3, 63, 64, 65, 66, 67, 130, 131, 401, 402, 599, 600, 601, 1001, 1999, 5000}) {
      ExpectAgrees(c.machine, budget, std::string(c.name) + ", budget " + std::to_string(budget),
                   200'000);
      if (testing::Test::HasFailure()) return;
    }
  }
}

// A block that turns a cell over: a move, an if whose two ways each write, and the move they
// meet at, laid out as an if usually is (`right; if s a; write x; goto b; a: write y; b: left`),
// its instructions numbered from `at`.
std::vector<Instruction> IfWrites(int at, Instruction move, uint8_t symbol, uint8_t other,
                                  uint8_t match, Instruction then) {
  return {move,         If(symbol, static_cast<int16_t>(at + 4)),
          Write(other), Goto(static_cast<int16_t>(at + 5)),
          Write(match), then};
}

// The slots that know what a cell holds because a write has just been made there, and the slots
// that do the work of both ways of an if that writes, alone and in rows: each must stop exactly
// where the steps one at a time do, at the tape's ends, at budgets that end inside a slot or a
// row, on the screen's page and window, and under the loop watch.
TEST(ThreadedCoreTest, MovesBackAndIfWritesStopWhereTheStepsDo) {
  // Blocks that each step right, turn the cell there over between 0 and 1 and step back, then a
  // jump back to the first: a row of `blocks`.
  auto row = [](int blocks, Instruction move = kRight, Instruction back = kLeft) {
    std::vector<Instruction> p;
    for (int b = 0; b < blocks; ++b) {
      const auto block = IfWrites(static_cast<int>(p.size()) + 1, move, '1', '1', '0', back);
      p.insert(p.end(), block.begin(), block.end());
    }
    p.push_back(Goto(1));
    return p;
  };
  const std::vector<Instruction> tight = {Write('1'), kRight, kLeft, If('1', 1), Goto(1)};
  const struct {
    const char* name;
    Machine machine;
  } cases[] = {
      {"write, right, left, if", {{Write('1'), kRight, kLeft, If('1', 1), kHalt}, {}, 500, 1}},
      {"write, right, left, if, goto", {tight, {}, 500, 1}},
      {"write, right, left, if at the tape's right end", {tight, {}, 1000, 1}},
      {"write, left, right, chain",
       {{Write('a'), kLeft, kRight, If('b', 6), If('a', 7), kHalt, kHalt, Write('b'), Goto(1)},
        {},
        500,
        1}},
      {"write, left, right at the tape's left end",
       {{Write('a'), kLeft, kRight, If('a', 1), kHalt}, {}, 1, 1}},
      {"write, right, goto, left, if that does not match",
       {{Write('a'), kRight, Goto(5), kHalt, kLeft, If('b', 4), Goto(1)}, {}, 500, 1}},
      {"a transition whose match moves back",
       {{Write('1'), kRight, If(' ', 5), kHalt, kLeft, If('1', 1), kHalt}, {}, 500, 1}},
      {"a transition whose match moves back at the tape's right end",
       {{Write('1'), kRight, If(' ', 5), kHalt, kLeft, If('1', 1), kHalt}, {}, 1000, 1}},
      {"a row of blocks", {row(7), {}, 500, 1}},
      {"a row of blocks on a 1", {row(6), {{501, '1'}}, 500, 1}},
      {"a row of blocks to the left", {row(5, kLeft, kRight), {}, 500, 1}},
      {"a row of blocks at the tape's right end", {row(4), {}, 1000, 1}},
      {"a row of blocks at the tape's left end", {row(4, kLeft, kRight), {}, 1, 1}},
      {"a row entered in its middle", {row(5), {}, 500, 13}},
      // Longer than a budget of a few hundred steps: the row must stop short of the budget.
      {"a long row of blocks", {row(60), {}, 500, 1}},
      {"a block that goes on the same way",
       {IfWrites(1, kRight, '1', 'a', 'b', kRight), {}, 996, 1}},
      {"a block that goes on the same way to the tape's end",
       {IfWrites(1, kRight, '1', 'a', 'b', kRight), {}, 999, 1}},
      {"a block whose ways meet elsewhere",
       {{kRight, If('1', 6), Write('1'), Goto(7), kHalt, Write('0'), kLeft, Goto(1)}, {}, 500, 1}},
      {"a block with a control byte", {IfWrites(1, kLeft, '\n', '\n', '\r', kRight), {}, 500, 1}},
  };
  // The slots are made.
  auto kind = [](const Machine& m, int at) {
    ThreadedProgram tp(*TableOf(m), static_cast<int16_t>(m.program.size()));
    return tp.slots()[at].kind;
  };
  ASSERT_EQ(kind(cases[0].machine, 1), SlotKind::kWriteRightBack);
  // Both ways of the if write 1 and step right, back to the if's own move.
  ASSERT_EQ(kind(cases[1].machine, 3), SlotKind::kLeftIfWriteRight);
  ASSERT_EQ(kind(cases[3].machine, 1), SlotKind::kWriteLeftBack);
  ASSERT_EQ(kind(cases[6].machine, 1), SlotKind::kWriteRightIfBack);
  ASSERT_EQ(kind(cases[8].machine, 1), SlotKind::kRightIfWriteLeftOn);
  ASSERT_EQ(kind(cases[10].machine, 7), SlotKind::kLeftIfWriteRightOn);
  ASSERT_EQ(kind(cases[15].machine, 1), SlotKind::kRightIfWriteRightOn);
  ASSERT_EQ(kind(cases[17].machine, 1), SlotKind::kRightIfWriteLeft);
  {
    ThreadedProgram tp(*TableOf(cases[8].machine), 43);
    // The last block goes on to the first through the goto, not counted on: the row is the six
    // before it.
    ASSERT_EQ(tp.slots()[1].writes.row, 6);
    ASSERT_EQ(tp.slots()[31].writes.row, 1);
    ASSERT_EQ(tp.slots()[37].kind, SlotKind::kRightIfWriteLeft);
  }
  for (const auto& c : cases) {
    for (const uint64_t budget :
         {0, 1, 2, 3, 4, 5, 9, 10, 63, 64, 65, 127, 128, 129, 200, 401, 1001, 5000}) {
      ExpectAgrees(c.machine, budget, std::string(c.name) + ", budget " + std::to_string(budget),
                   200'000);
      if (testing::Test::HasFailure()) return;
    }
  }
}

// Programs of random instructions over a small alphabet, so that ifs match and writes change
// something; targets anywhere in the program, now and then an unknown op; the head anywhere,
// the ends of the tape included.
TEST(ThreadedCoreTest, AgreesWithStepCoreOnGeneratedPrograms) {
  std::mt19937 rng(12345);
  Endings endings{};
  const uint8_t alphabet[] = {' ', '0', '1', 'a'};
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 4000; ++round) {
    Machine m;
    // Every fifth program is long and mostly goes straight on, so that runs of ifs and writes
    // with their moves lie across the end of a listing page.
    const bool straight = round % 5 == 0;
    const int count = straight ? pick(100, 300) : pick(1, 24);
    for (int i = 0; i < count; ++i) {
      // Now and then a shape that the translation takes as one slot: a block whose if writes
      // either way, or a write and its move with the move back.
      if (i + 6 < count && pick(0, 7) == 0) {
        const Instruction move = pick(0, 1) ? kRight : kLeft, other = pick(0, 1) ? kRight : kLeft;
        const auto at = static_cast<int>(m.program.size()) + 1;
        std::vector<Instruction> shape =
            pick(0, 1) ? IfWrites(at, move, alphabet[pick(0, 3)], alphabet[pick(0, 3)],
                                  alphabet[pick(0, 3)], other)
                       : std::vector<Instruction>{Write(alphabet[pick(0, 3)]), move, other};
        m.program.insert(m.program.end(), shape.begin(), shape.end());
        i += static_cast<int>(shape.size()) - 1;
        continue;
      }
      const int kind = pick(0, 99);
      const uint8_t s = alphabet[pick(0, 3)];
      const auto target = static_cast<int16_t>(
          straight && kind < 90 ? std::min(count, i + 1 + pick(1, 4)) : pick(1, count));
      if (i == count - 1 && straight) {
        m.program.push_back(Goto(1));
      } else if (kind < 15) {
        m.program.push_back(Goto(target));
      } else if (kind < 50) {
        m.program.push_back({OpIf, s, target});
      } else if (kind < 62) {
        m.program.push_back(kRight);
      } else if (kind < 74) {
        m.program.push_back(kLeft);
      } else if (kind < 76) {
        m.program.push_back(kHalt);
      } else if (kind < 98) {
        m.program.push_back({OpWrite, s, 0});
      } else {
        m.program.push_back({static_cast<uint8_t>(pick(6, 255)), s, target});
      }
    }
    const int where = pick(0, 9);
    m.head = static_cast<int16_t>(where == 0   ? pick(1, 3)
                                  : where == 1 ? pick(998, 1000)
                                               : pick(400, 600));
    for (int c = m.head - 12; c <= m.head + 12; ++c) {
      if (c >= 1 && c <= TapeCapacity && pick(0, 2) > 0)
        m.cells.push_back({c, alphabet[pick(0, 3)]});
    }
    m.pc = static_cast<int16_t>(pick(0, 3) == 0 ? pick(1, count) : 1);
    const uint64_t budget = static_cast<uint64_t>(pick(0, 3000));
    ExpectAgrees(m, budget, "round " + std::to_string(round), 20000, &endings);
    if (testing::Test::HasFailure()) break;
  }
  for (const CoreStop stop :
       {CoreStop::kStopped, CoreStop::kPastEnd, CoreStop::kBudget, CoreStop::kLoop}) {
    EXPECT_GT(endings[static_cast<int>(stop)], 100) << "ending " << static_cast<int>(stop);
  }
}

}  // namespace
}  // namespace orv
