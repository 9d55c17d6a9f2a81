/*
 * Feeds small texts to ReadCases and checks the CasesFile that comes back: its cases, its errors
 * and the line where reading stopped. Well-formed lines are compared field by field, and
 * Expected() and Label() are checked as the text built from those fields. Malformed lines come
 * from a table, each read after a good line so that the position of the error and the survival of
 * the good case can both be seen. ReadCases gets the whole text at once, and no program is run
 * here.
 */
#include "grading/cases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace orv::grading {
namespace {

using ::testing::HasSubstr;

TEST(CasesTest, ReadsEveryPartOfACase) {
  const CasesFile f = ReadCases(
      "# a comment, then an empty line\n"
      "\n"
      "\"111+11\" -> halt, tape \"11111\", head 504   # the sum\n"
      "zero plus two: \"+11\" at 7 limit 90 -> halt tape from 7 \"11\" pc 12\n"
      "blank -> off the tape, head 1\n"
      "\"a \\\"b\\\" \\\\\" -> no halt instruction\n"
      "Blank -> NEVER HALTS\n"
      "\"\xE2\x98\xBA#\" limit 3 -> bad jump\n");
  // The message after << is evaluated only when the assertion fails, so errors[0] is not touched
  // while the list is empty.
  ASSERT_TRUE(f.errors.empty()) << f.errors[0].line << ": " << f.errors[0].message;
  // This has to be an ASSERT, because the indexes 0 to 5 below would run past a shorter list.
  ASSERT_EQ(f.cases.size(), 6u);

  const TestCase& sum = f.cases[0];
  EXPECT_EQ(sum.line, 3);
  EXPECT_EQ(sum.tape, "111+11");
  // The line gives no at, so the text starts at cell 500.
  EXPECT_EQ(sum.at, 500);
  EXPECT_EQ(sum.ending, Ending::kHalt);
  ASSERT_TRUE(sum.tapeCheck);
  EXPECT_FALSE(sum.tapeCheck->from);
  EXPECT_EQ(sum.tapeCheck->cells, "11111");
  EXPECT_EQ(sum.head, 504);
  EXPECT_FALSE(sum.pc);
  EXPECT_EQ(sum.Expected(), "halt, tape \"11111\", head 504");
  EXPECT_EQ(sum.Label(), "3 \"111+11\"");

  const TestCase& named = f.cases[1];
  EXPECT_EQ(named.name, "zero plus two");
  // A label is the line number and then the case's name. Without a name the tape text stands in,
  // in quotes as in "3 "111+11"", or the word blank for an empty tape.
  EXPECT_EQ(named.Label(), "4 zero plus two");
  EXPECT_EQ(named.at, 7);
  EXPECT_EQ(named.limit, 90u);
  // This case has no commas between its ending, tape check and pc check, so the commas are
  // optional.
  EXPECT_EQ(named.tapeCheck->from, 7);
  EXPECT_EQ(named.pc, 12);

  EXPECT_EQ(f.cases[2].tape, "");
  EXPECT_EQ(f.cases[2].ending, Ending::kOffTape);
  EXPECT_EQ(f.cases[2].Label(), "5 blank");
  EXPECT_EQ(f.cases[3].tape, "a \"b\" \\");
  EXPECT_EQ(f.cases[3].ending, Ending::kNoHalt);
  // This line is written "Blank -> NEVER HALTS", so the words are matched in either case.
  EXPECT_EQ(f.cases[4].ending, Ending::kNeverHalts);
  // The tape takes the code page's glyphs: the smiling face is byte 1.
  EXPECT_EQ(f.cases[5].tape, "\x01#");
  // The # inside the quotes belongs to the tape and does not start a comment, or the ending would
  // be lost.
  EXPECT_EQ(f.cases[5].ending, Ending::kBadJump);
}

// The three ways to check the tape, read and written back as the file writes them.
TEST(CasesTest, ReadsTheWrittenPartTheCellsFromACellOnAndAWindow) {
  const struct {
    const char* check;
    // Unset for the plain form, which names no cell; for a window it is the first cell. The last
    // one follows from the text's length: 7 and three cells give 7 + 3 - 1 = 9.
    std::optional<int> from;
    bool window;
    const char* cells;
  } cases[] = {
      {"tape \"1 1\"", std::nullopt, false, "1 1"},
      {"tape from 7 \"1 \"", 7, false, "1 "},
      {"tape 7..9 \"1 1\"", 7, true, "1 1"},
      {"tape 1000..1000 \"x\"", 1000, true, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    const CasesFile f = ReadCases(std::string("blank -> halt, ") + c.check + "\n");
    ASSERT_TRUE(f.errors.empty()) << f.errors[0].message;
    const TapeCheck& t = *f.cases.at(0).tapeCheck;
    EXPECT_EQ(t.from, c.from);
    EXPECT_EQ(t.window, c.window);
    // A blank at the end is kept after "from 7", whereas the plain form refuses a text that starts
    // or ends with one.
    EXPECT_EQ(t.cells, c.cells);
    // Compares the exact spelling, so a window of a single cell must come back as 1000..1000 and
    // not in a shorter form.
    EXPECT_EQ(f.cases[0].Expected(), std::string("halt, ") + c.check);
  }
}

struct BadCase {
  const char* name;
  const char* line;
  // Counted from 1 within the bad line itself.
  int column;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadCase's namespace;
// otherwise a failure would show the struct's raw bytes. PrintToString escapes control bytes,
// which some of the lines contain.
void PrintTo(const BadCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.line); }

class CasesErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(CasesErrorTest, PointsAtTheMistake) {
  const BadCase& c = GetParam();
  const CasesFile f = ReadCases(std::string("blank -> halt\n") + c.line + "\n");
  // One mistake must give one error, with no follow-up errors from the rest of the line.
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.errors[0].line, 2);
  EXPECT_EQ(f.errors[0].column, c.column);
  EXPECT_THAT(f.errors[0].message, HasSubstr(c.message));
  // The one case is the good line before it; a line with an error adds no case.
  EXPECT_EQ(f.cases.size(), 1u);
}

// The column is where the offending part starts. In "blank -> halt, head 3, head 4" the second
// head begins at column 24; for "11" in quotes with nothing after it, column 5 is one past the
// end. A text that overruns the tape is marked at its opening quote: two cells from 1000 would end
// at 1001. Each name becomes part of a test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Table, CasesErrorTest,
    ::testing::Values(
        BadCase{"TapeWithoutQuotes", "111 -> halt", 1, "the tape text in double quotes, or blank"},
        BadCase{"MissingArrow", "\"11\" halt", 6, "expected at CELL, limit N or -> and the ending"},
        BadCase{"NothingAfterTheTape", "\"11\"", 5, "missing -> and the ending"},
        BadCase{"NoClosingQuote", "\"11 -> halt", 1, "no closing quote"},
        BadCase{"BackslashInText", "\"1\\n\" -> halt", 3, "a backslash in a text"},
        BadCase{"SymbolOutsideTheTape", "\"1\xE2\x82\xAC\" -> halt", 3,
                "\"\xE2\x82\xAC\" is not a symbol of the tape"},
        BadCase{"AtZero", "\"11\" at 0 -> halt", 9, "at must be from 1 to 1000"},
        BadCase{"AtPastTheLastCell", "\"11\" at 1000 -> halt", 1, "runs past cell 1000"},
        BadCase{"AtTwice", "\"11\" at 3 at 4 -> halt", 11, "at is given twice"},
        BadCase{"LimitWithoutNumber", "\"11\" limit -> halt", 12, "limit needs a number"},
        BadCase{"LimitZero", "\"11\" limit 0 -> halt", 12, "limit must be from 1 to 10^18"},
        BadCase{"LimitPastTheMost", "\"11\" limit 1000000000000000001 -> halt", 12,
                "limit must be from 1 to 10^18"},
        BadCase{"LimitPastAnyNumber", "\"11\" limit 99999999999999999999 -> halt", 12,
                "limit must be from 1 to 10^18"},
        BadCase{"UnknownEnding", "blank -> stops", 10, "expected the ending: halt, off the tape"},
        BadCase{"UnknownTwoWordEnding", "blank -> off the cliff", 10, "expected the ending"},
        BadCase{"HeadPastTheTape", "blank -> halt, head 2000", 21, "head must be from 1 to 1000"},
        BadCase{"PcPastTheProgram", "blank -> halt, pc 3001", 19, "pc must be from 1 to 3000"},
        BadCase{"HeadTwice", "blank -> halt, head 3, head 4", 24, "head is given twice"},
        BadCase{"UnknownCheck", "blank -> halt, steps 4", 16,
                "expected tape, head or pc, not \"steps\""},
        BadCase{"TapeCheckWithoutQuotes", "blank -> halt, tape 11", 21,
                "tape needs the text it must hold"},
        BadCase{"TapeCheckStartsWithABlank", "blank -> halt, tape \" 1\"", 21,
                "never starts or ends with a blank"},
        BadCase{"TapeCheckPastTheLastCell", "blank -> halt, tape from 999 \"123\"", 30,
                "runs past cell 1000"},
        BadCase{"WindowOfAnotherLength", "blank -> halt, tape 7..9 \"11\"", 26,
                "the text has 2 cells, and 7..9 is 3 cells"},
        BadCase{"WindowBackwards", "blank -> halt, tape 9..7 \"111\"", 21,
                "FIRST no later than LAST"},
        BadCase{"WindowPastTheLastCell", "blank -> halt, tape 999..1001 \"111\"", 21,
                "must be from 1 to 1000"},
        BadCase{"WindowWithoutItsLastCell", "blank -> halt, tape 7.. \"1\"", 21,
                "tape FIRST..LAST needs two cell numbers"},
        BadCase{"NeverHaltsWithACheck", "blank -> never halts, tape \"1\"", 23,
                "never halts leaves nothing to check"},
        BadCase{"BadJumpWithACheck", "blank -> bad jump, pc 3", 20,
                "bad jump leaves nothing to check"},
        BadCase{"ColonWithoutAName", " : blank -> halt", 2, "a name goes before the colon"},
        BadCase{"Semicolon", "blank -> halt; head 4", 14, "unexpected \";\""},
        BadCase{"ControlBytes", "\"\033]0;x\007\" -> halt", 2,
                "\"\\033\" is not a symbol of the tape"},
        BadCase{"NotUtf8", "blank -> halt \xFF", 15, "not valid UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CasesTest, StopsAfterAHundredErrors) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "oops\n";
  const CasesFile f = ReadCases(text);
  EXPECT_EQ(f.errors.size(), source::kMaxErrors);
  EXPECT_EQ(f.stoppedAtLine, 100);
}

}  // namespace
}  // namespace orv::grading
