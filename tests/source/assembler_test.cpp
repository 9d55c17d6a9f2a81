/*
 * Feeds source text to Assemble and compares the program, the errors and the warnings that come
 * back. An error carries a 1-based line and column and a message, and the tests expect the program
 * to be empty whenever there is one; a warning leaves the program whole. Single sources with exact
 * results come first, then a table of faulty sources run through one parameterized test, then long
 * words, random text and the size limit. Messages are matched by a part of their text, so wording
 * around that part may change freely.
 */
#include "source/assembler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "source/source_text.h"

namespace orv {
// EXPECT_EQ on two vectors of instructions needs this, and finds it in the namespace of the
// element type, which is why it stands outside the tests' unnamed namespace. All three fields
// count, so an expected instruction without a symbol or target must spell out 0 there.
bool operator==(const Instruction& a, const Instruction& b) {
  return a.op == b.op && a.symbol == b.symbol && a.target == b.target;
}
}  // namespace orv

namespace orv::source {
namespace {

using ::testing::HasSubstr;

TEST(AssemblerTest, ReadsEveryKindWithNumbersLabelsAndComments) {
  // The comment lines, the blank line and the lone "end:" take no instruction number. So "loop" is
  // 2, its own goto; "end" names the left after it, number 5, which the "6" before halt then
  // confirms. A quoted # is a symbol and opens no comment, ''' is the quote itself, and the last
  // line has no newline.
  const AsmResult r = Assemble(
      "# a header comment\n"
      "   1 if a 5      # the listing's own words\n"
      "loop: GOTO loop\n"
      "\n"
      "write ' '\n"
      "  right\r\n"
      "end:\n"
      "\tleft # tabs count as blanks\n"
      "6 halt\n"
      "write '#'\n"
      "if ''' end\n"
      "write }");
  ASSERT_TRUE(r.ok()) << r.errors[0].message;
  const std::vector<Instruction> want = {
      {OpIf, 'a', 5}, {OpGoto, 0, 2},    {OpWrite, ' ', 0}, {OpRight, 0, 0},   {OpLeft, 0, 0},
      {OpHalt, 0, 0}, {OpWrite, '#', 0}, {OpIf, '\'', 5},   {OpWrite, '}', 0},
  };
  EXPECT_EQ(r.program, want);
  EXPECT_TRUE(r.warnings.empty());
}

TEST(AssemblerTest, TakesSymbolsAsTheirCodePageGlyphs) {
  // The editor takes the space to "}", all of them plain ASCII; UTF-8 letters outside that range
  // are refused even though the code page has them.
  const AsmResult r = Assemble("write A\nif ~ 1\nwrite é\n");
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0].line, 2);
  EXPECT_EQ(r.errors[0].column, 4);
  EXPECT_THAT(r.errors[0].message, HasSubstr("\"~\" is not one the editor accepts"));
  EXPECT_EQ(r.errors[1].line, 3);
  EXPECT_THAT(r.errors[1].message, HasSubstr("\"é\""));
  EXPECT_TRUE(r.program.empty()) << "no program comes out of a source with errors";
}

// One faulty source, where its first error must point, and a part of that error's message. The
// name becomes the test's suffix, so it has to be unique and made of letters, digits or
// underscores.
struct BadLine {
  const char* name;
  const char* source;
  int line, column;
  const char* message;
};

// GoogleTest calls this to show a parameter, giving the source with its newlines and odd bytes
// escaped.
void PrintTo(const BadLine& c, std::ostream* os) { *os << ::testing::PrintToString(c.source); }

class AssemblerErrorTest : public ::testing::TestWithParam<BadLine> {};

// Only the first error is compared, so a row may cause more of them.
TEST_P(AssemblerErrorTest, PointsAtTheFault) {
  const BadLine& c = GetParam();
  const AsmResult r = Assemble(c.source);
  ASSERT_FALSE(r.errors.empty()) << c.source;
  EXPECT_EQ(r.errors[0].line, c.line) << c.source;
  EXPECT_EQ(r.errors[0].column, c.column) << c.source;
  EXPECT_THAT(r.errors[0].message, HasSubstr(c.message)) << c.source;
  EXPECT_TRUE(r.program.empty());
}

// A missing part is reported where it was looked for: column 6 after "write", and column 4 in "if
// # 1", where the # already starts a comment. The twenty-digit target exceeds 64 bits and must
// still come out as outside the range. The literal after "goto\xA0" is split because the hex
// escape would otherwise take in the 1.
INSTANTIATE_TEST_SUITE_P(
    Table, AssemblerErrorTest,
    ::testing::Values(
        BadLine{"UnknownWord", "jump 3\n", 1, 1, "unknown word \"jump\""},
        BadLine{"UnknownWordOnLineTwo", "halt\n  wirte 1\n", 2, 3, "unknown word \"wirte\""},
        BadLine{"WriteWithoutSymbol", "write\n", 1, 6, "missing symbol after \"write\""},
        BadLine{"IfWithoutSymbol", "if # 1\n", 1, 4, "missing symbol after \"if\""},
        BadLine{"TwoCharacterSymbol", "write ab\n", 1, 7,
                "a symbol is a single character, not \"ab\""},
        BadLine{"LoneQuote", "write '\n", 1, 7, "one character between two quotes"},
        BadLine{"UnclosedQuote", "write 'a\n", 1, 7, "one character between two quotes"},
        BadLine{"AccentedSymbol", "write \xC3\xA9\n", 1, 7, "is not one the editor accepts"},
        BadLine{"SymbolOutsideTheEditorsSet", "write \xE2\x98\xBA\n", 1, 7,
                "\"\xE2\x98\xBA\" is not one the editor accepts"},
        BadLine{"IfWithoutTarget", "if a\n", 1, 5, "missing target after \"if\""},
        BadLine{"TargetZero", "goto 0\n", 1, 6, "target 0 is outside 1..2999"},
        BadLine{"NegativeTarget", "goto -5\n", 1, 6, "target -5 is outside 1..2999"},
        BadLine{"TargetPastTheLast", "goto 3000\n", 1, 6, "target 3000 is outside 1..2999"},
        BadLine{"HugeTarget", "goto 99999999999999999999\n", 1, 6, "is outside 1..2999"},
        BadLine{"TargetNeitherNumberNorLabel", "goto 12a\n", 1, 6,
                "neither an instruction number nor a label"},
        BadLine{"UnknownLabel", "goto nowhere\n", 1, 6, "unknown label \"nowhere\""},
        BadLine{"LabelTwice", "end: halt\nend: halt\n", 2, 1,
                "label \"end\" is defined twice (first on line 1)"},
        BadLine{"LabelAfterTheLastInstruction", "goto end\nend:\n", 1, 6,
                "stands after the last instruction"},
        BadLine{"NumberOutOfOrder", "1 halt\n3 halt\n", 2, 1,
                "instruction number 3 where 2 was expected"},
        BadLine{"NumberWithoutInstruction", "7\n", 1, 1,
                "an instruction number needs an instruction"},
        BadLine{"WordAfterHalt", "halt now\n", 1, 6, "unexpected \"now\" after the instruction"},
        BadLine{"NumberAfterRight", "left\nright 1\n", 2, 7, "unexpected \"1\""},
        BadLine{"NonBreakingSpaceInLatin1",
                "goto\xA0"
                "1\n",
                1, 5, "not valid UTF-8"},
        BadLine{"NotUtf8AfterSymbol", "halt\nwrite 1 \xFF\n", 2, 9, "not valid UTF-8"},
        BadLine{"LabelStartingWithADigit", "9lives: halt\n", 1, 1,
                "neither an instruction number nor a word"}),
    [](const auto& info) { return std::string(info.param.name); });

// A message quotes a word from the text by its first characters only, wherever the word stands:
// a one-word file of a megabyte must not come back whole in every message and report.
TEST(AssemblerTest, AMessageQuotesALongWordByItsFirstCharacters) {
  const std::string word(100000, 'w'), digits(100000, '9');
  const std::string shown = std::string(kWordShown, 'w') + "\u2026";
  const std::string shownDigits = std::string(kWordShown, '9') + "\u2026";
  // Where a digit stands before the w's it uses up one of the kWordShown places, hence
  // shown.substr(1) behind it.
  const struct {
    std::string source, message;
  } cases[] = {
      {word + "\n", "unknown word \"" + shown + "\""},
      {"goto " + word + "\n", "unknown label \"" + shown + "\""},
      {"goto " + digits + "\n", "target " + shownDigits + " is outside"},
      {"goto 1" + word + "\n", "\"1" + shown.substr(1) + "\" is neither"},
      {"goto " + word + "-\n", "\"" + shown + "\" is not a label name"},
      {"9" + word + "\n", "\"9" + shown.substr(1) + "\" is neither"},
      {"write " + word + "\n", "not \"" + shown + "\""},
      {"halt " + word + "\n", "unexpected \"" + shown + "\""},
      {word + ": halt\n" + word + ": halt\n", "label \"" + shown + "\" is defined twice"},
      {"goto " + word + "\n" + word + ":\n", "label \"" + shown + "\" stands after"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const AsmResult r = Assemble(c.source);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_THAT(r.errors[0].message, HasSubstr(c.message));
    // Catches a message that has the shortened word and also repeats the whole one elsewhere.
    EXPECT_LT(r.errors[0].message.size(), 200u);
  }
}

TEST(AssemblerTest, AFaultyLineKeepsItsPlaceSoTheLinesAfterItReportNothing) {
  const AsmResult r = Assemble("1 jump a\n2 halt\nb: goto b\n4 goto 3\n");
  ASSERT_EQ(r.errors.size(), 1u) << r.errors.back().message;
  EXPECT_EQ(r.errors[0].line, 1);
}

TEST(AssemblerTest, AnyTextGivesAProgramOrErrorsThatPointIntoIt) {
  // Words, symbols, quotes, labels, numbers and bytes of every kind thrown together.
  const std::vector<std::string> pieces = {"if", "goto", "write", "left", "halt", "x:", "x",  "'",
                                           "''", "'''",  "#",     "12",   "-3",   " ",  "\t", "\n",
                                           "\r", "\xC3", "\xA9",  "\xFF", ":",    "é",  "☺",  "0"};
  // The fixed seed and the plain remainders give the same sources on every run, so a failure can
  // be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string source;
    const int n = static_cast<int>(random() % 30);
    // The space after each piece keeps \xC3 and \xA9 from joining into a valid letter. With n at 0
    // the source is empty.
    for (int i = 0; i < n; ++i) source += pieces[random() % pieces.size()] + " ";
    const AsmResult r = Assemble(source);
    const int lines = static_cast<int>(std::count(source.begin(), source.end(), '\n')) + 1;
    for (const source::SourceNote& e : r.errors) {
      EXPECT_GE(e.line, 1);
      EXPECT_LE(e.line, lines);
      EXPECT_GE(e.column, 1);
      EXPECT_FALSE(e.message.empty());
    }
    for (const Instruction& ins : r.program) {
      EXPECT_LE(ins.op, OpWrite);
      // Relies on the order of the operation codes: those up to OpIf carry a target. The upper
      // bound is the capacity and not the program's size, since a jump past the end only earns a
      // warning.
      if (ins.op <= OpIf) {
        EXPECT_TRUE(ins.target >= 1 && ins.target <= ProgramCapacity);
      }
    }
  }
}

TEST(AssemblerTest, RefusesMoreInstructionsThanTheSimulatorLoads) {
  std::string source;
  for (int i = 0; i < kLoadableInstructions; ++i) source += "left\n";
  // Exactly the limit is still accepted; the halt added below is the first instruction too many,
  // and with one instruction a line its line number is the limit plus one.
  EXPECT_TRUE(Assemble(source).ok());
  const AsmResult r = Assemble(source + "halt\n");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].line, kLoadableInstructions + 1);
  EXPECT_THAT(r.errors[0].message, HasSubstr("more than 2999 instructions"));
}

// Target 40 is within 1..2999 but past this two-instruction program, so it is no error. The
// warning points at the number, column 8 after two blanks and "goto ", and uses the words of the
// run's own message box.
TEST(AssemblerTest, WarnsOfAJumpThatTheRunWouldRefuse) {
  const AsmResult r = Assemble("left\n  goto 40\n");
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0].line, 2);
  EXPECT_EQ(r.warnings[0].column, 8);
  EXPECT_THAT(r.warnings[0].message, HasSubstr("salto muy largo,"));
  EXPECT_EQ(r.program.size(), 2u);
}

}  // namespace
}  // namespace orv::source
