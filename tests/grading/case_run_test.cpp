#include "grading/case_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "grading/runner.h"
#include "grading/tape_text.h"
#include "grading/words.h"
#include "tests/source/test_programs.h"

namespace orv::grading {
namespace {

using source::AssembledProgram;
using source::LoadedProgram;
using ::testing::ElementsAre;

TestCase OnlyCase(std::string_view line) {
  const CasesFile f = ReadCases(line);
  EXPECT_TRUE(f.errors.empty()) << f.errors[0].message;
  return f.cases.at(0);
}

// The caret stands under the first cell that differs however wide the cells before it are once
// shown: a quote takes two columns (\"), a glyph of the code page one.
TEST(CaseRunTest, TheCaretMarksTheFirstCellThatDiffers) {
  const struct {
    const char* what;
    const char* source;
    const char* caseLine;
    const char* gotRow;
    const char* caretRow;
  } cases[] = {
      {"a quote before it", "right\nright\nwrite x\nhalt\n",
       "\"\\\"\\\"a\" -> halt, tape \"\\\"\\\"b\"", "got tape:       \"\\\"\\\"x\"  from cell 500",
       "                     ^ cell 502"},
      {"a letter of two bytes before it", "right\nwrite x\nhalt\n",
       "\"\xC3\xA9"
       "a\" -> halt, tape \"\xC3\xA9\"",
       "got tape:       \"\xC3\xA9"
       "x\"  from cell 500",
       "                  ^ cell 501"},
      {"past the got tape's end", "right\nwrite ' '\nhalt\n", "\"ab\" -> halt, tape \"ab\"",
       "got tape:       \"a\"  from cell 500", "                  ^ cell 501"},
      {"the tape's last cell", "write x\nhalt\n", "\"a\" at 1000 -> halt, tape from 1000 \"a\"",
       "got tape:       \"x\"  from cell 1000", "                 ^ cell 1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LoadedProgram p = AssembledProgram(c.source);
    const TestCase tc = OnlyCase(c.caseLine);
    const CaseResult r = RunCase(p.program, p.count, tc);
    ASSERT_FALSE(r.passed);
    const std::vector<std::string> lines = Explanation(tc, r);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3], c.gotRow);
    EXPECT_EQ(lines[4], c.caretRow);
  }
}

// `tape from CELL` looks at every cell from CELL to the tape's end, so nothing left behind the
// text passes, and at none before it; a window looks at its own cells alone.
TEST(CaseRunTest, EachTapeCheckLooksAtItsOwnCells) {
  const char* const kAbx = "right\nright\nwrite x\nhalt\n";  // "ab" becomes "abx"
  const struct {
    const char* what;
    const char* source;
    const char* check;
    const char* got;  // empty: the case passes
    const char* caretRow;
  } cases[] = {
      {"a cell written after the text", kAbx, "tape from 500 \"ab\"", "tape from 500 \"abx\"",
       "                   ^ cell 502"},
      {"a cell written after a blank after the text", "right\nright\nright\nwrite x\nhalt\n",
       "tape from 500 \"ab\"", "tape from 500 \"ab x\"", "                    ^ cell 503"},
      {"a cell written before the text", "left\nwrite x\nhalt\n", "tape from 500 \"ab\"", "", ""},
      {"blanks the text ends in", "right\nwrite ' '\nhalt\n", "tape from 500 \"a  \"", "", ""},
      {"a window, and a cell written after it", kAbx, "tape 500..501 \"ab\"", "", ""},
      {"a window that differs", kAbx, "tape 499..502 \" aby\"", "tape 499..502 \" abx\"",
       "                    ^ cell 502"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LoadedProgram p = AssembledProgram(c.source);
    const TestCase tc = OnlyCase(std::string("\"ab\" -> halt, ") + c.check);
    const CaseResult r = RunCase(p.program, p.count, tc);
    EXPECT_EQ(r.passed, *c.got == 0) << r.got;
    if (r.passed) continue;
    EXPECT_EQ(r.got, "\"HALT,\" after " + Plural(p.count, "step") + ", " + c.got);
    const std::vector<std::string> lines = Explanation(tc, r);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[4], c.caretRow);
  }
}

// A tape left blank has no cells of its own to number the difference by: it is shown, and the
// caret numbered, from the cell where the case's text began.
TEST(CaseRunTest, ABlankTapeGotBackIsShownFromWhereTheTextBegan) {
  const LoadedProgram p = AssembledProgram("write ' '\nright\nwrite ' '\nhalt\n");
  const TestCase tc = OnlyCase("\"ab\" at 7 -> halt, tape \"ab\"");
  const CaseResult r = RunCase(p.program, p.count, tc);
  EXPECT_THAT(
      Explanation(tc, r),
      ElementsAre("expected:       halt, tape \"ab\"", "got:            \"HALT,\" after 4 steps",
                  "expected tape:  \"ab\"  from cell 7", "got tape:       \"\"  from cell 7",
                  "                 ^ cell 7", "head 8, pc 4"));
}

// The loop watch starts a few thousand steps into a run; a case's own limit holds past that point
// as it does before it.
TEST(CaseRunTest, ACaseLimitPastTheStartOfTheLoopWatchIsKept) {
  // Walks to the last digit, then counts up in binary until the carry reaches the x: 7,151 steps,
  // with no state ever repeated.
  const LoadedProgram p =
      AssembledProgram("end: right\nif 0 end\nleft\n" + source::BinaryCounter("done: halt\n"));
  const std::string tape = "\"x000000000\"";
  const CaseResult cut = RunCase(p.program, p.count, OnlyCase(tape + " limit 5000 -> halt"));
  EXPECT_FALSE(cut.passed);
  EXPECT_EQ(cut.steps, 5000u);
  EXPECT_EQ(cut.ending, "step limit: no end after 5000 steps");
  EXPECT_TRUE(RunCase(p.program, p.count, OnlyCase(tape + " limit 5000 -> never halts")).passed);
  const CaseResult whole = RunCase(p.program, p.count, OnlyCase(tape + " limit 8000 -> halt"));
  EXPECT_TRUE(whole.passed);
  EXPECT_EQ(whole.steps, 7151u);
}

TEST(CaseRunTest, ALoopIsToldByItsInstructionsPeriodAndFirstStep) {
  // One step to the loop, which passes 2, 3, 4 and 6 (never the halt at 5).
  const LoadedProgram p = AssembledProgram("write 1\na: right\nleft\nif 1 b\nhalt\nb: goto a\n");
  const TestCase tc = OnlyCase("blank -> halt, head 500");
  const CaseResult r = RunCase(p.program, p.count, tc);
  EXPECT_EQ(r.got, "never halts: instructions 2\u20136 repeat every 4 steps from step 2");
  EXPECT_THAT(Explanation(tc, r),
              ElementsAre("expected:       halt, head 500",
                          "got:            never halts: instructions 2\u20136 repeat every 4 steps "
                          "from step 2",
                          "tape:           \"1\"  from cell 500",
                          "head 500, pc 2, at the first step of the cycle"));
  // Without the watch the same case runs to its limit, and one that expects the loop passes.
  GradeOptions off;
  off.detectLoops = false;
  off.defaultLimit = 1000;
  EXPECT_EQ(RunCase(p.program, p.count, tc, off).ending, "step limit: no end after 1000 steps");
  EXPECT_TRUE(RunCase(p.program, p.count, OnlyCase("blank -> never halts"), off).passed);
}

// The watch starts some thousands of steps into a run; a loop entered before or after that is told
// with the same first step as a run watched from the start finds.
TEST(CaseRunTest, ALoopIsToldAtItsFirstStepHoweverLateItBegins) {
  // Takes away the 1s one at a time, walking to the last and back, then stops in a loop.
  const LoadedProgram p = AssembledProgram(
      "start: if 1 go\n"
      "       goto stop\n"
      "go:    right\n"
      "       if 1 go\n"
      "       left\n"
      "       write ' '\n"
      "back:  left\n"
      "       if 1 back\n"
      "       right\n"
      "       goto start\n"
      "stop:  goto stop\n");
  for (const int ones : {0, 30, 44, 45, 46, 60}) {
    SCOPED_TRACE(::testing::Message() << ones << " 1s");
    const TestCase tc =
        OnlyCase("\"" + std::string(static_cast<std::size_t>(ones), '1') + "\" -> halt");
    MachineRun reference;
    PutOnTape(tc.tape, tc.at, reference);
    RunOptions watched;
    watched.detectLoops = true;
    const RunResult r = RunMachine(p.program, p.count, reference, watched);
    ASSERT_EQ(r.end, RunEnd::kLoop);
    EXPECT_EQ(RunCase(p.program, p.count, tc).got,
              "never halts: instruction 11 repeats every 1 step from step " +
                  std::to_string(r.loopStart + 1));
  }
}

}  // namespace
}  // namespace orv::grading
