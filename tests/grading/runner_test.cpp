#include "grading/runner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "machine/core/step_core.h"
#include "tests/source/test_programs.h"

namespace orv::grading {
namespace {

// The programs are written as text and assembled by tur's assembler.
using source::AssembledProgram;
using source::BinaryCounter;
using source::LoadedProgram;

RunOptions Watched(bool detect, std::optional<uint64_t> limit = std::nullopt) {
  RunOptions o;
  o.detectLoops = detect;
  o.maxSteps = limit;
  return o;
}

struct EndCase {
  const char* name;
  const char* source;
  int16_t head;
  RunEnd end;
  uint64_t steps;
  int16_t pc, headAfter;
};

class RunEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(RunEndTest, EndsAsTheSimulatorDoes) {
  const EndCase& c = GetParam();
  const LoadedProgram l = AssembledProgram(c.source);
  // The same run with nothing to watch and with everything watched must agree.
  for (const RunOptions& options : {RunOptions{}, Watched(true, 1000), Watched(false, 1000)}) {
    MachineRun s;
    s.head = c.head;
    const RunResult r = RunMachine(l.program, l.count, s, options);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.steps, c.steps);
    EXPECT_EQ(s.pc, c.pc);
    EXPECT_EQ(s.head, c.headAfter);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunEndTest,
    ::testing::Values(
        EndCase{"Halt", "write 1\nright\nhalt\n", 500, RunEnd::kHalt, 3, 3, 501},
        EndCase{"HaltAsFirst", "halt\n", 500, RunEnd::kHalt, 1, 1, 500},
        EndCase{"LeftOnCellOne", "left\nleft\nhalt\n", 2, RunEnd::kOffTape, 2, 2, 1},
        EndCase{"RightOnTheLastCell", "r: right\ngoto r\n", 998, RunEnd::kOffTape, 5, 1, 1000},
        EndCase{"PastTheLastInstruction", "write 1\nif 1 4\nhalt\nleft\n", 500, RunEnd::kPastEnd, 3,
                5, 499},
        EndCase{"IfFallsThroughAtTheEnd", "if x 1\n", 500, RunEnd::kPastEnd, 1, 2, 500},
        EndCase{"CheckRefusesTarget", "halt\ngoto 3\n", 500, RunEnd::kJumpError, 0, 1, 500},
        EndCase{"EmptyProgram", "", 500, RunEnd::kEmpty, 0, 1, 500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunnerTest, StopsAtTheStepLimitWithTheNextInstructionDue) {
  const LoadedProgram l = AssembledProgram("a: right\nwrite 1\ngoto a\n");
  MachineRun s;
  const RunResult r = RunMachine(l.program, l.count, s, Watched(false, 7));
  EXPECT_EQ(r.end, RunEnd::kStepLimit);
  EXPECT_EQ(r.steps, 7u);
  EXPECT_EQ(s.pc, 2);
  EXPECT_EQ(s.head, 503);
  EXPECT_EQ(s.tape[502], '1');
  EXPECT_EQ(s.tape[503], ' ');
}

TEST(RunnerTest, TracesEveryStepBeforeItRuns) {
  const LoadedProgram l = AssembledProgram("write 1\nright\nhalt\n");
  MachineRun s;
  std::string seen;
  RunOptions options;
  options.trace = [&](uint64_t step, const MachineRun& at) {
    seen += std::to_string(step) + ":" + std::to_string(at.pc) + "@" + std::to_string(at.head) +
            static_cast<char>(at.tape[at.head]) + " ";
  };
  RunMachine(l.program, l.count, s, options);
  EXPECT_EQ(seen, "1:1@500  2:2@5001 3:3@501  ");
}

TEST(RunnerTest, FindsAGotoToItselfAtOnce) {
  const LoadedProgram l = AssembledProgram("left\nx: goto x\n");
  MachineRun s;
  const RunResult r = RunMachine(l.program, l.count, s, Watched(true));
  EXPECT_EQ(r.end, RunEnd::kLoop);
  EXPECT_EQ(r.loopStart, 1u);
  EXPECT_EQ(r.loopPeriod, 1u);
  EXPECT_EQ(s.pc, 2);
  EXPECT_EQ(s.head, 499);
}

TEST(RunnerTest, FindsTheFirstStateOfALongCycleThatWrites) {
  // Walks 100 cells to the right and back again for ever, turning each cell from 0 to 1 on the
  // way out and back to 0 on the way home: the tape changes all the time, yet every round trip
  // ends in the state it started from. Before the cycle, one lead-in pass fills the 0s.
  const LoadedProgram l = AssembledProgram(
      "fill: if e back\n"  // e marks the far end
      "      write 0\n"
      "      right\n"
      "      goto fill\n"
      "back: left\n"
      "      if s out\n"  // s marks the near end
      "      goto back\n"
      "out:  right\n"
      "      if e home\n"
      "      write 1\n"
      "      goto out\n"
      "home: left\n"
      "      if s out\n"
      "      write 0\n"
      "      goto home\n");
  MachineRun s;
  s.tape[499] = 's';
  s.tape[600] = 'e';
  const RunResult r = RunMachine(l.program, l.count, s, Watched(true));
  ASSERT_EQ(r.end, RunEnd::kLoop);
  // The lead-in: 100 cells of fill at 4 steps, the if that finds e, then 101 lefts and ifs back
  // to s, 100 of them followed by a goto: 401 + 302 = 703 steps to the first "out" jump.
  EXPECT_EQ(r.loopStart, 703u);
  // One round trip: out over 100 cells (right, if, write, goto) and the right onto e with its if,
  // home over 100 cells (left, if, write, goto) and the left onto s with its if.
  EXPECT_EQ(r.loopPeriod, 2u * (4 * 100 + 2));
  EXPECT_EQ(s.pc, 8);
  EXPECT_EQ(s.head, 499);
  EXPECT_EQ(s.tape[500], '0');
}

TEST(RunnerTest, RaisesNoFalseAlarmOnAProgramThatHalts) {
  // Binary counting over 12 cells visits 4096 different tapes, with many equal pc and head pairs
  // on the way, and then halts when the carry runs into the marker.
  const LoadedProgram l = AssembledProgram(BinaryCounter("done:  halt\n"));
  MachineRun s;
  s.tape[488] = 'x';
  s.head = 500;
  const RunResult r = RunMachine(l.program, l.count, s, Watched(true));
  EXPECT_EQ(r.end, RunEnd::kHalt);
  for (int i = 489; i <= 500; ++i) EXPECT_EQ(s.tape[i], '0') << i;
  EXPECT_GT(r.steps, 4096u * 4);
}

TEST(RunnerTest, AnUnknownKindRepeatsForEver) {
  LoadedProgram l;
  l.program[1] = {9, 0, 0};
  l.count = 1;
  MachineRun s;
  const RunResult r = RunMachine(l.program, l.count, s, Watched(true));
  EXPECT_EQ(r.end, RunEnd::kLoop);
  EXPECT_EQ(r.loopStart, 0u);
  EXPECT_EQ(r.loopPeriod, 1u);
}

// Random programs over a small alphabet, so that ifs match and writes change something, and now
// and then an unknown kind.
LoadedProgram Generated(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const uint8_t alphabet[] = {' ', '0', '1'};
  LoadedProgram l;
  l.count = static_cast<int16_t>(pick(1, 30));
  for (int i = 1; i <= l.count; ++i) {
    const int kind = pick(0, 99);
    const uint8_t op = kind < 15   ? OpGoto
                       : kind < 50 ? OpIf
                       : kind < 62 ? OpRight
                       : kind < 74 ? OpLeft
                       : kind < 76 ? OpHalt
                       : kind < 98 ? OpWrite
                                   : 7;
    l.program[i] = {op, alphabet[pick(0, 2)], static_cast<int16_t>(pick(1, l.count))};
  }
  return l;
}

void ExpectSameRun(const RunResult& a, const MachineRun& sa, const RunResult& b,
                   const MachineRun& sb, const std::string& what) {
  EXPECT_EQ(a.end, b.end) << what;
  EXPECT_EQ(a.steps, b.steps) << what;
  EXPECT_EQ(a.loopStart, b.loopStart) << what;
  EXPECT_EQ(a.loopPeriod, b.loopPeriod) << what;
  EXPECT_EQ(sa.pc, sb.pc) << what;
  EXPECT_EQ(sa.head, sb.head) << what;
  EXPECT_TRUE(sa.tape == sb.tape) << what;
}

// A trace steps with StepCore one step at a time; every other run goes on the threaded core, and
// must end exactly as the traced run does.
TEST(RunnerTest, EveryRunFormEndsAsTheTracedRun) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 1500 && !testing::Test::HasFailure(); ++round) {
    const LoadedProgram l = Generated(rng);
    MachineRun start;
    start.head = static_cast<int16_t>(std::uniform_int_distribution<int>(1, 20)(rng) * 50);
    for (int c = start.head - 5; c <= start.head + 5; ++c) {
      if (c >= 1 && c <= TapeCapacity && (c & 1)) start.tape[c] = '1';
    }
    // Without a limit only what ends within a bound: a random program need not end at all.
    std::vector<RunOptions> forms = {Watched(false, 3000), Watched(true, 3000), Watched(true, 17)};
    MachineRun probe = start;
    if (RunMachine(l.program, l.count, probe, Watched(false, 100000)).end != RunEnd::kStepLimit) {
      forms.push_back(Watched(false));
    }
    probe = start;
    if (RunMachine(l.program, l.count, probe, Watched(true, 100000)).end != RunEnd::kStepLimit) {
      forms.push_back(Watched(true));
    }
    for (const RunOptions& form : forms) {
      const std::string what = "round " + std::to_string(round) +
                               (form.detectLoops ? ", detecting loops" : "") +
                               (form.maxSteps ? ", limit " + std::to_string(*form.maxSteps) : "");
      MachineRun fast = start;
      const RunResult r = RunMachine(l.program, l.count, fast, form);
      RunOptions traced = form;
      uint64_t traces = 0;
      traced.trace = [&](uint64_t, const MachineRun&) { ++traces; };
      MachineRun slow = start;
      const RunResult want = RunMachine(l.program, l.count, slow, traced);
      ExpectSameRun(r, fast, want, slow, what);
    }
  }
}

// The cycle's first state after a long lead-in: a binary counter over eleven cells counts up to
// its marker, then the machine steps left and right for ever.
TEST(RunnerTest, FindsTheFirstStateOfACycleAfterALongLeadIn) {
  const LoadedProgram l =
      AssembledProgram(BinaryCounter("done:  left\n"
                                     "       right\n"
                                     "       goto done\n"));
  MachineRun start;
  start.tape[489] = 'x';
  MachineRun s = start;
  const RunResult r = RunMachine(l.program, l.count, s, Watched(true));
  ASSERT_EQ(r.end, RunEnd::kLoop);
  EXPECT_EQ(r.loopPeriod, 3u);
  EXPECT_GT(r.loopStart, 10000u) << "several chunks of the search";
  // The state it leaves is the one after loopStart steps, the first that comes back after
  // loopPeriod more; the one before it does not.
  auto walk = [&](uint64_t steps) {
    MachineRun w = start;
    for (uint64_t i = 0; i < steps; ++i) StepCore(l.program, w.tape, w.head, w.pc);
    return w;
  };
  const MachineRun at = walk(r.loopStart), again = walk(r.loopStart + r.loopPeriod);
  EXPECT_TRUE(at.pc == s.pc && at.head == s.head && at.tape == s.tape);
  EXPECT_TRUE(at.pc == again.pc && at.head == again.head && at.tape == again.tape);
  const MachineRun before = walk(r.loopStart - 1), later = walk(r.loopStart - 1 + r.loopPeriod);
  EXPECT_FALSE(before.pc == later.pc && before.head == later.head && before.tape == later.tape);
}

// A runner goes on from the state it is given: a run in pieces of a few steps ends where one run
// does, after as many steps.
TEST(RunnerTest, ARunInPiecesEndsAsOneRun) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300 && !testing::Test::HasFailure(); ++round) {
    const LoadedProgram l = Generated(rng);
    MachineRun whole;
    const RunResult once = RunMachine(l.program, l.count, whole, Watched(false, 5000));
    MachineRunner runner(l.program, l.count);
    MachineRun pieces;
    const uint64_t piece = static_cast<uint64_t>(round % 7 + 1);
    uint64_t steps = 0;
    RunResult last;
    do {
      last = runner.Run(pieces, Watched(false, std::min(piece, 5000 - steps)));
      steps += last.steps;
    } while (last.end == RunEnd::kStepLimit && steps < 5000);
    last.steps = steps;
    ExpectSameRun(last, pieces, once, whole, "round " + std::to_string(round));
  }
}

// A look cuts a run into stretches without changing it: the same steps, the same ending and a loop
// found at the same step, in every form of run; and a look that says stop ends the run as a step
// limit there would.
TEST(RunnerTest, ALookCutsARunWithoutChangingIt) {
  std::mt19937 rng(99);
  for (int round = 0; round < 400 && !testing::Test::HasFailure(); ++round) {
    const LoadedProgram l = Generated(rng);
    const uint64_t every = static_cast<uint64_t>(round % 13 + 1);
    for (const bool detect : {false, true}) {
      for (const bool traced : {false, true}) {
        RunOptions plain = Watched(detect, 4000);
        if (traced) plain.trace = [](uint64_t, const MachineRun&) {};
        MachineRun whole;
        const RunResult once = RunMachine(l.program, l.count, whole, plain);

        RunOptions looked = plain;
        std::vector<uint64_t> seen;
        looked.look = [&](uint64_t steps, const MachineRun&) {
          seen.push_back(steps);
          return every + steps % 3;
        };
        MachineRun cut;
        const RunResult r = RunMachine(l.program, l.count, cut, looked);
        const std::string what = "round " + std::to_string(round) +
                                 (detect ? ", detecting loops" : "") + (traced ? ", traced" : "");
        ExpectSameRun(r, cut, once, whole, what);
        ASSERT_FALSE(seen.empty()) << what;
        EXPECT_EQ(seen[0], 0u) << what;
        for (std::size_t i = 1; i < seen.size(); ++i) {
          EXPECT_EQ(seen[i], seen[i - 1] + every + seen[i - 1] % 3) << what;
        }

        // Stopped by the look at step 57, or where it ended before that.
        RunOptions stopping = plain;
        stopping.look = [](uint64_t steps, const MachineRun&) -> uint64_t {
          return steps >= 57 ? 0 : 57 - steps;
        };
        MachineRun stopped;
        const RunResult s57 = RunMachine(l.program, l.count, stopped, stopping);
        RunOptions limited = plain;
        limited.maxSteps = 57;
        MachineRun at57;
        const RunResult want = RunMachine(l.program, l.count, at57, limited);
        ExpectSameRun(s57, stopped, want, at57, what + ", stopped at 57");
      }
    }
  }
}

RunOptions Breaking(int16_t pc, uint64_t times, std::optional<uint64_t> limit = std::nullopt) {
  RunOptions o = Watched(false, limit);
  o.breakAt = BreakPoint{pc, times};
  return o;
}

// The run as StepCore takes it one step at a time, stopped the `times`-th time a step takes pc
// to `at`, or by a limit, or where the machine stops by itself.
RunResult SteppedToBreak(const LoadedProgram& l, MachineRun& s, BreakPoint at, uint64_t limit) {
  RunResult r;
  for (;;) {
    if (r.steps >= limit) {
      r.end = RunEnd::kStepLimit;
      return r;
    }
    if (s.pc > l.count) {
      r.end = RunEnd::kPastEnd;
      return r;
    }
    ++r.steps;
    if (StepCore(l.program, s.tape, s.head, s.pc)) {
      r.end = l.program[s.pc].op == OpHalt ? RunEnd::kHalt : RunEnd::kOffTape;
      return r;
    }
    if (s.pc == at.pc && ++r.breakHits == at.times) {
      r.end = RunEnd::kBreak;
      return r;
    }
  }
}

struct BreakCase {
  const char* name;
  const char* source;
  BreakPoint at;
  std::optional<uint64_t> limit;
  RunEnd end;
  uint64_t steps;
  int16_t pc, head;
};

class BreakTest : public ::testing::TestWithParam<BreakCase> {};

// Every form of run stops at the same step: on the threaded core, traced, watched for loops, and
// cut into stretches by a look.
TEST_P(BreakTest, StopsWhereTheStepsOneAtATimeWould) {
  const BreakCase& c = GetParam();
  const LoadedProgram l = AssembledProgram(c.source);
  RunOptions plain = Breaking(c.at.pc, c.at.times, c.limit);
  RunOptions traced = plain, detecting = plain, looked = plain;
  traced.trace = [](uint64_t, const MachineRun&) {};
  detecting.detectLoops = true;
  looked.look = [](uint64_t, const MachineRun&) -> uint64_t { return 3; };
  for (const RunOptions& options : {plain, traced, detecting, looked}) {
    MachineRun s;
    const RunResult r = RunMachine(l.program, l.count, s, options);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.steps, c.steps);
    EXPECT_EQ(s.pc, c.pc);
    EXPECT_EQ(s.head, c.head);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BreakTest,
    ::testing::Values(
        // The start on instruction 1 does not count: the first time is when the goto comes back.
        BreakCase{"StartDoesNotCount", "a: right\ngoto a\n", {1, 1}, {}, RunEnd::kBreak, 2, 1, 501},
        BreakCase{"KthTime", "a: right\ngoto a\n", {2, 3}, {}, RunEnd::kBreak, 5, 2, 503},
        // The state after the first step comes back at once; the break, which the same step
        // reaches, is what the run reports.
        BreakCase{"GotoToItself", "a: goto a\n", {1, 1}, {}, RunEnd::kBreak, 1, 1, 500},
        // The halt is not run: the break comes before it.
        BreakCase{"BeforeAHalt", "write 1\nright\nhalt\n", {3, 1}, {}, RunEnd::kBreak, 2, 3, 501},
        BreakCase{"ReachedOnceThenHalts", "write 1\nhalt\n", {2, 2}, {}, RunEnd::kHalt, 2, 2, 500},
        BreakCase{"NeverReached",
                  "r: right\ngoto r\nhalt\n",
                  {3, 1},
                  {},
                  RunEnd::kOffTape,
                  1001,
                  1,
                  1000},
        // Inside what the core takes as one slot: the if of a write, a move and an if, and the
        // middle of a chain of ifs.
        BreakCase{"TheIfOfATransition",
                  "a: write 1\nright\nif ' ' a\nhalt\n",
                  {3, 4},
                  {},
                  RunEnd::kBreak,
                  11,
                  3,
                  504},
        BreakCase{"InsideAChain",
                  "a: right\nif x a\nif y a\nif ' ' a\nhalt\n",
                  {3, 2},
                  {},
                  RunEnd::kBreak,
                  6,
                  3,
                  502},
        // A limit reached by the very step that reaches the break gives way to it.
        BreakCase{"OnTheLimitsStep", "a: right\ngoto a\n", {2, 2}, 3, RunEnd::kBreak, 3, 2, 502},
        BreakCase{"LimitFirst", "a: right\ngoto a\n", {2, 2}, 2, RunEnd::kStepLimit, 2, 1, 501}),
    [](const auto& info) { return std::string(info.param.name); });

// Random programs and breaks: the fast run and its stretches between looks stop where StepCore
// one step at a time does.
TEST(RunnerTest, ABreakStopsEveryFormOfRunAtTheSameStep) {
  std::mt19937 rng(31);
  for (int round = 0; round < 600 && !testing::Test::HasFailure(); ++round) {
    const LoadedProgram l = Generated(rng);
    const BreakPoint at{static_cast<int16_t>(std::uniform_int_distribution<int>(1, l.count)(rng)),
                        static_cast<uint64_t>(std::uniform_int_distribution<int>(1, 40)(rng))};
    const uint64_t limit = 3000;
    MachineRun want;
    const RunResult expected = SteppedToBreak(l, want, at, limit);
    const std::string what = "round " + std::to_string(round) + ", break " + std::to_string(at.pc) +
                             ":" + std::to_string(at.times);

    MachineRun fast;
    const RunResult r = RunMachine(l.program, l.count, fast, Breaking(at.pc, at.times, limit));
    ExpectSameRun(r, fast, expected, want, what);
    EXPECT_EQ(r.breakHits, expected.breakHits) << what;

    RunOptions looked = Breaking(at.pc, at.times, limit);
    const uint64_t every = static_cast<uint64_t>(round % 5 + 1);
    looked.look = [&](uint64_t, const MachineRun&) { return every; };
    MachineRun cut;
    ExpectSameRun(RunMachine(l.program, l.count, cut, looked), cut, expected, want,
                  what + ", looked at");

    if (expected.end != RunEnd::kStepLimit) {
      MachineRun unbounded;
      ExpectSameRun(RunMachine(l.program, l.count, unbounded, Breaking(at.pc, at.times)), unbounded,
                    expected, want, what + ", no limit");
    }
  }
}

}  // namespace
}  // namespace orv::grading
