/*
 * Runs CheckExercise on tiny programs and compares the JSON it returns, both when the cases can be
 * run and when the cases text itself is at fault. Whole strings are compared where possible, so
 * key order and escaping count too.
 */
#include "grading/exercise_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/source/test_programs.h"

namespace orv::grading {
namespace {

using source::AssembledProgram;
using source::LoadedProgram;
using ::testing::HasSubstr;

TEST(ExerciseCheckTest, GivesEachCaseWithTheFeedbackOfTurTest) {
  const LoadedProgram p = AssembledProgram("write 1\nhalt\n");
  // The second case fails because write 1 replaces the quote in cell 500, leaving "1" alone. Its
  // quote is escaped once as case text and again as JSON.
  const std::string json = CheckExercise(p.program, p.count,
                                         "blank -> halt, tape \"1\"\n"
                                         "quote: \"\\\"\" -> halt, tape \"\\\"1\"\n");
  EXPECT_EQ(json,
            "{\"errors\":[],\"passed\":1,\"failed\":1,\"cases\":["
            "{\"label\":\"1 blank\",\"passed\":true},"
            "{\"label\":\"2 quote\",\"passed\":false,"
            "\"summary\":\"expected halt, tape \\\"\\\\\\\"1\\\"; got \\\"HALT,\\\" after 2 steps, "
            "tape \\\"1\\\"\","
            "\"lines\":[\"expected:       halt, tape \\\"\\\\\\\"1\\\"\","
            "\"got:            \\\"HALT,\\\" after 2 steps\","
            "\"expected tape:  \\\"\\\\\\\"1\\\"  from cell 500\","
            "\"got tape:       \\\"1\\\"  from cell 500\","
            "\"                 ^ cell 500\","
            "\"head 500, pc 2\"]}]}");
}

TEST(ExerciseCheckTest, ACasesFileWithMistakesRunsNothing) {
  const LoadedProgram p = AssembledProgram("halt\n");
  // The error's position is put before its message as line:column; stops begins at column 8.
  EXPECT_EQ(CheckExercise(p.program, p.count, "\"1\" -> stops\n"),
            "{\"errors\":[\"1:8: expected the ending: halt, off the tape, no halt instruction, "
            "bad jump or never halts\"],\"passed\":0,\"failed\":0,\"cases\":[]}");
  // A text of comments alone is an error too, given without a position.
  EXPECT_THAT(CheckExercise(p.program, p.count, "# nothing\n"),
              HasSubstr("\"errors\":[\"the cases file holds no cases\"]"));
}

}  // namespace
}  // namespace orv::grading
