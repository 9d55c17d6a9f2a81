// tur test as a teacher uses it: one cases file, a folder of submissions right and wrong, and the
// table, TAP and JUnit reports that come out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/tools/tur_session.h"
#include "tools/tur/test_report.h"

namespace orv::tur {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Grades small Turing programs with tur test and checks the exact wording of its reports, their
// exit statuses and their form as XML and TAP. The fixture writes these cases and four submissions
// into a directory of its own, and Test runs the command from inside it, so names in the reports
// stay short. Failures are then checked a second way: the command line a report suggests is split
// into words and run again, or handed to a real shell. Helpers judge the form of the reports,
// xmllint for JUnit and TapProblem for TAP.
constexpr const char* kCases =
    "# unary addition\n"
    "\"111+11\"    -> halt, tape \"11111\", head 504\n"
    "zero: \"+\"   -> halt, tape \"\"\n"
    "\"1+1\" at 10 -> halt, tape from 10 \"11\"\n";

// Every test gets a new directory with cases.txt and ana.tur, bea.txt, carl.tur and dan.tur. ana
// and bea are the same adder as a program file and as a source; carl halts at once, so it leaves
// each tape as it was; dan jumps to itself for ever. Tests refer to these files by their bare
// names.
class TurTestCommand : public ::testing::Test {
 protected:
  TurTestCommand() : dir_("test") {
    cases_ = dir_.Write("cases.txt", kCases);
    // Right as a program file and as a source; wrong; endless.
    fs::copy_file(std::string(ORV_EXAMPLES_DIR) + "/unary.tur", dir_ / "ana.tur");
    fs::copy_file(std::string(ORV_EXAMPLES_DIR) + "/unary.txt", dir_ / "bea.txt");
    Assembled("carl", "halt\n");
    Assembled("dan", "a: goto a\n");
  }
  // Turns a source into a program file by running tur asm, then removes the source so that just
  // NAME.tur remains. The paths are absolute, so it works from any current directory. It checks
  // with EXPECT because ASSERT cannot be used in a function that returns a value.
  std::string Assembled(const std::string& name, const std::string& source) {
    dir_.Write(name + ".txt", source);
    const Outcome o = tur_({"asm", dir_ / (name + ".txt"), "-o", dir_ / (name + ".tur")});
    EXPECT_EQ(o.status, kExitOk) << o.err;
    fs::remove(dir_ / (name + ".txt"));
    return dir_ / (name + ".tur");
  }
  // tur test run in the directory of the submissions, so the reports name them as a user sees.
  Outcome Test(std::vector<std::string> args) {
    args.insert(args.begin(), "test");
    return Here(args);
  }
  // Any command of tur, in the same directory.
  Outcome Here(const std::vector<std::string>& args) {
    // The current directory belongs to the whole process, so it is put back right after the run,
    // before a later step resolves a relative path.
    const fs::path before = fs::current_path();
    fs::current_path(dir_.path());
    const Outcome o = tur_(args);
    fs::current_path(before);
    return o;
  }

  // Declared first and so destroyed last: the directory outlives the session that runs in it.
  TempDir dir_;
  TurSession tur_;
  std::string cases_;
};

// xmllint's word on a report: every report a test writes is read by an XML parser.
void ExpectWellFormedXml(const std::string& path) {
  // Looks for the tool first, so that a machine without xmllint fails with that reason and not
  // with a complaint about the XML. ASSERT leaves just this helper; the calling test goes on.
  ASSERT_EQ(std::system("command -v xmllint >/dev/null 2>&1"), 0)
      << "xmllint (libxml2-utils) reads the reports";
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << ReadFile(path);
}

// Whether a character may stand in TAP's YAML blocks as it is: YAML's printable characters.
bool YamlPrintable(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    // WellFormedUtf8 gives the number of bytes read and puts the character in cp; 0 means the
    // bytes are not UTF-8, and returning then also keeps the loop from standing still.
    const std::size_t n = WellFormedUtf8(text.substr(i), cp);
    // Tab and U+0085 are the exceptions in the two control ranges. The bytes C2 9B give U+009B and
    // are refused, while U+1FFFE passes, as YAML allows it.
    if (n == 0 || (cp < 0x20 && cp != '\t') || (cp >= 0x7F && cp <= 0x9F && cp != 0x85) ||
        cp == 0xFFFE || cp == 0xFFFF) {
      return false;
    }
    i += n;
  }
  return true;
}

// What a TAP 13 reader would stumble on, or nothing: the version and the plan first, test points
// numbered from 1 to the plan, each description without a bare "#", and after a point a YAML
// block from "  ---" to "  ..." of lines "  key: 'scalar'", their quotes doubled inside.
std::string TapProblem(const std::string& tap) {
  static const std::regex kPlan("1\\.\\.([0-9]+)");
  // Group 2 is the number and group 4 the description. A point without a description leaves group
  // 4 empty, and the search for "#" then finds nothing.
  static const std::regex kPoint("(not )?ok ([0-9]+)( - (.*))?");
  // A quote inside the scalar matches just as a pair, so 'it''s' passes and 'it's' does not.
  static const std::regex kYamlLine("  [a-z]+: '([^']|'')*'");
  std::istringstream lines(tap);
  std::string line;
  int number = 0, planned = -1, at = 0;
  // inYaml holds from "  ---" to "  ...". afterPoint describes the line just above, which is what
  // decides whether a block may open.
  bool inYaml = false, afterPoint = false;
  while (std::getline(lines, line)) {
    const std::string where = "line " + std::to_string(++at) + ": ";
    std::smatch m;
    if (!YamlPrintable(line)) return where + "a character TAP cannot hold";
    if (at == 1) {
      if (line != "TAP version 13") return where + "not the version";
    } else if (at == 2) {
      if (!std::regex_match(line, m, kPlan)) return where + "not the plan";
      planned = std::stoi(m[1]);
    } else if (inYaml) {
      // The closing line clears the flag first and so is not itself checked as a key and a scalar.
      inYaml = line != "  ...";
      if (inYaml && !std::regex_match(line, kYamlLine)) return where + "not a key and a scalar";
    } else if (line == "  ---") {
      if (!afterPoint) return where + "a YAML block after no test point";
      inYaml = true;
    } else if (std::regex_match(line, m, kPoint)) {
      // Counts up at every point, so a gap, a repeat or a swap is found at the first number out of
      // place.
      if (std::stoi(m[2]) != ++number) return where + "numbered out of turn";
      const std::string description = m[4];
      // Looks at every "#", not just the first: "a \# b" passes, while "a \# b # c" fails at the
      // second. One at position 0 has nothing before it and is bare.
      for (std::size_t i = description.find('#'); i != std::string::npos;
           i = description.find('#', i + 1)) {
        if (i == 0 || description[i - 1] != '\\') return where + "a bare # in the description";
      }
    } else if (!line.starts_with("#")) {
      return where + "neither a test point, a comment nor a YAML block";
    }
    // Worked out again for each line, so a second YAML block right after the first is refused: the
    // line above it is "  ...", not a point.
    afterPoint = std::regex_match(line, kPoint);
  }
  if (inYaml) return "a YAML block that never ends";
  // planned starts at -1, so an empty report does not pass as a plan of nothing: 0 points differ
  // from -1.
  if (number != planned)
    return std::to_string(number) + " test points for a plan of " + std::to_string(planned);
  return "";
}

TEST_F(TurTestCommand, BriefPrintsAFailureALineAndARowAProgram) {
  const Outcome o = Test(
      {"cases.txt", "ana.tur", "bea.txt", "carl.tur", "dan.tur", "--max-steps", "1000", "--brief"});
  EXPECT_EQ(o.out,
            "carl.tur: cases.txt:2 \"111+11\": expected halt, tape \"11111\", head 504; got "
            "\"HALT,\" after 1 step, tape \"111+11\", head 500\n"
            "carl.tur: cases.txt:3 zero: expected halt, tape \"\"; got \"HALT,\" after 1 step, "
            "tape \"+\"\n"
            "carl.tur: cases.txt:4 \"1+1\": expected halt, tape from 10 \"11\"; got \"HALT,\" "
            "after 1 step, tape from 10 \"1+1\"\n"
            "dan.tur: cases.txt:2 \"111+11\": expected halt, tape \"11111\", head 504; got never "
            "halts: instruction 1 repeats every 1 step from step 1\n"
            "dan.tur: cases.txt:3 zero: expected halt, tape \"\"; got never halts: instruction 1 "
            "repeats every 1 step from step 1\n"
            "dan.tur: cases.txt:4 \"1+1\": expected halt, tape from 10 \"11\"; got never halts: "
            "instruction 1 repeats every 1 step from step 1\n"
            "\n"
            "ana.tur:   3 passed, 0 failed\n"
            "bea.txt:   3 passed, 0 failed\n"
            "carl.tur:  0 passed, 3 failed\n"
            "dan.tur:   0 passed, 3 failed\n"
            "6 passed, 6 failed\n");
  // Failed cases alone give kExitNotHalted, and standard error stays empty, because the grading
  // itself went well.
  EXPECT_EQ(o.status, kExitNotHalted);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(Test({"cases.txt", "ana.tur", "bea.txt"}).status, kExitOk);
}

// The commonest slip in unary addition: the last 1 is overwritten with a 0 instead of a blank.
constexpr const char* kZeroForBlank =
    "find:  if + plus\n"
    "       right\n"
    "       goto find\n"
    "plus:  write 1\n"
    "skip:  right\n"
    "       if 1 skip\n"
    "       left\n"
    "       write 0\n"
    "       halt\n";

TEST_F(TurTestCommand, AFailedCaseShowsBothTapesThePlaceAndTheCommandThatShowsIt) {
  dir_.Write("eve.txt", kZeroForBlank);
  Assembled("swing", "a: right\nleft\ngoto a\n");
  const Outcome o = Test({"cases.txt", "eve.txt", "swing.tur"});
  // On "111+11" eve takes three steps for each leading 1, which makes 9, and finds the plus at
  // step 10. It writes the 1 at step 11, passes the two further 1s and meets the blank at cell 506
  // by step 17. Then left, write 0 and halt make 20 steps, with the 0 in cell 505.
  EXPECT_EQ(o.status, kExitNotHalted);
  // The caret stands under the first cell that differs, whatever the lines start with.
  EXPECT_THAT(o.out, HasSubstr("eve.txt: cases.txt:2 \"111+11\": failed\n"
                               "    expected:       halt, tape \"11111\", head 504\n"
                               "    got:            \"HALT,\" after 20 steps\n"
                               "    expected tape:  \"11111\"  from cell 500\n"
                               "    got tape:       \"111110\"  from cell 500\n"
                               "                          ^ cell 505\n"
                               "    head 505 (expected 504), pc 9\n"
                               "    to see it: tur run eve.txt --tape 111+11 --trace\n"));
  // The tape from cell 10 on is looked at to its end: the 0 left behind the sum shows.
  EXPECT_THAT(o.out, HasSubstr("eve.txt: cases.txt:4 \"1+1\": failed\n"
                               "    expected:       halt, tape from 10 \"11\"\n"
                               "    got:            \"HALT,\" after 12 steps\n"
                               "    expected tape:  \"11\"  from cell 10\n"
                               "    got tape:       \"110\"  from cell 10\n"
                               "                       ^ cell 12\n"));
  // swing is back at cell 500 and instruction 1 after right, left and goto, hence a cycle of 3
  // steps from step 1. The expected tape is empty, so the first cell already differs and the caret
  // stands under it.
  EXPECT_THAT(o.out,
              HasSubstr("swing.tur: cases.txt:3 zero: failed\n"
                        "    expected:       halt, tape \"\"\n"
                        "    got:            never halts: instructions 1\u20133 repeat every 3 "
                        "steps from step 1\n"
                        "    expected tape:  \"\"  from cell 500\n"
                        "    got tape:       \"+\"  from cell 500\n"
                        "                     ^ cell 500\n"
                        "    head 500, pc 1, at the first step of the cycle\n"
                        "    to see it: tur run swing.tur --tape + --detect-loops --trace\n"));
}

// The words of a command line as a POSIX shell reads them: blanks between, single quotes around,
// a backslash outside them taking the next character as it is.
std::vector<std::string> ShellWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  // any tells a word that has begun from a mere gap, so '' counts as an empty word while several
  // blanks in a row add none.
  bool quoted = false, any = false, escaped = false;
  for (char c : line) {
    if (escaped) {
      word += c;
      escaped = false;
    } else if (c == '\\' && !quoted) {
      // Only outside quotes: inside single quotes a backslash is an ordinary character, as in the
      // shell.
      escaped = any = true;
    } else if (c == '\'') {
      // A quote opens or closes without ending the word, so 'a'\''b' is read as the single word
      // a'b: quoted a, an escaped quote, quoted b.
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  // The last word has no blank after it to push it.
  if (any) words.push_back(word);
  return words;
}

TEST_F(TurTestCommand, TheCommandThatShowsAFailureRunsItAsTheGradingDid) {
  dir_.Write("eve.txt", kZeroForBlank);
  Assembled("swing", "a: right\nleft\ngoto a\n");
  Assembled("walk", "a: right\ngoto a\n");
  dir_.Write("odd name's.txt", "write '#'\nhalt\n");
  // Each case needs something the suggested command has to carry over: a tape with a blank and a
  // quote whose four characters fill cells 997 to 1000, a step limit of its own, and a start at
  // cell 3.
  dir_.Write("more.cases",
             "\"1 1'\" at 997 -> halt, tape \"11\"\n"
             "\"+1\" limit 60 -> halt\n"
             "blank at 3 -> halt\n");
  const Outcome o = Test({"more.cases", "eve.txt", "swing.tur", "walk.tur", "odd name's.txt"});
  int checked = 0;
  std::istringstream lines(o.out);
  std::string line, got;
  while (std::getline(lines, line)) {
    // The text after "got:" starts at column 20, below that of "expected:". It is kept because the
    // command for the same failure comes some lines later.
    if (line.starts_with("    got:")) got = line.substr(20);
    const std::string lead = "    to see it: tur ";
    if (!line.starts_with(lead)) continue;
    SCOPED_TRACE(line);
    std::string command = line.substr(lead.size());
    // A suggested command may end in a pipe to head, which is for the shell and not for tur, so it
    // is cut off.
    if (const auto pipe = command.find(" | head"); pipe != std::string::npos) command.resize(pipe);
    std::vector<std::string> args = ShellWords(command);
    // Without the trace the output is the result alone, so a number found in it is not one from a
    // trace line. The command must hold --trace, as erase may not be given end().
    args.erase(std::find(args.begin(), args.end(), "--trace"));
    const Outcome again = Here(args);
    // The run ends as the grading saw it: the same ending after the same steps.
    if (got.starts_with("never halts")) {
      EXPECT_THAT(again.out, HasSubstr("never halts: the state at step"));
    } else if (got.starts_with("step limit")) {
      EXPECT_THAT(again.out, HasSubstr("step limit, 60 steps"));
    } else {
      // From "HALT," after 20 steps, with its quotes, this takes HALT, by skipping the opening
      // quote and stopping at the closing one.
      EXPECT_THAT(again.out, HasSubstr(got.substr(1, got.find("\" after") - 1)));
      // Takes the number between "after " and " step", which is 20 in the same example; stopping
      // before the s serves "1 step" as well.
      EXPECT_THAT(again.out, HasSubstr(got.substr(got.find("after ") + 6,
                                                  got.find(" step") - got.find("after ") - 6)));
    }
    ++checked;
  }
  // eve fails two cases, as "+1" does halt; swing and walk fail all three; the program that writes
  // # fails just the one with a tape. That makes 9, and the count also shows that the loop found
  // the commands at all.
  EXPECT_EQ(checked, 9) << o.out;
}

// The command line that shows a failure, pasted into a shell, names the very file and tape the
// grading ran, whatever bytes they hold, and shows nothing a terminal would act on.
TEST_F(TurTestCommand, TheCommandThatShowsAFailureGivesTheShellTheNameAndTheTapeAsTheyAre) {
  const std::vector<std::string> names = {"plain.txt",
                                          "new\nline.txt",
                                          "esc\033[2J.txt",
                                          "not utf-8 \xFF.txt",
                                          "it's \\ here.txt",
                                          "rtl\u202e.txt",
                                          "\u00F1and\u00FA \u263A.txt",
                                          "nc\xEF\xBF\xBE.txt",
                                          "tab\there.txt",
                                          "c1\xC2\x9B"
                                          "2J.txt"};
  // Every program halts at once and leaves the tape alone, so each fails its single case and gets
  // a command line.
  for (const std::string& name : names) dir_.Write(name, "halt\n");
  // A tape of the code page's glyphs beyond ASCII and of what a shell would read into.
  const std::string tape = "\xC3\x84\u263A\u2302'\\`$(x)!\"*";
  // The same tape as above, but written for the cases file, where a backslash and a double quote
  // inside the quotes each take a backslash before them.
  dir_.Write("tape.cases", "\"\xC3\x84\u263A\u2302'\\\\`$(x)!\\\"*\" -> halt, tape \"1\"\n");
  std::vector<std::string> args = {"tape.cases"};
  args.insert(args.end(), names.begin(), names.end());
  const Outcome o = Test(args);
  for (const char* raw : {"\033", "\u202e", "\xFF", "\xC2\x9B", "\xEF\xBF\xBE", "\t"}) {
    // The raw bytes may not show up anywhere in the report, neither in its command lines nor in
    // the rows.
    EXPECT_THAT(o.out, Not(HasSubstr(raw))) << ::testing::PrintToString(raw);
  }
  std::istringstream lines(o.out);
  std::string line;
  // The reports follow the order of the arguments, so the command found next belongs to the next
  // name.
  std::size_t next = 0;
  while (std::getline(lines, line)) {
    const std::string lead = "    to see it: tur run ";
    if (!line.starts_with(lead)) continue;
    ASSERT_LT(next, names.size());
    SCOPED_TRACE(line);
    // The shell's own words for the line, one after another with a NUL after each.
    dir_.Write("words.sh", "printf '%s\\0' " + line.substr(lead.size()) + "\n");
    // The words go through a script file, so the line meets the shell just as it was printed, with
    // no second layer of quoting. A name that holds a line end must still come on one line of the
    // report, since the loop reads it line by line.
    ASSERT_EQ(
        std::system(("bash '" + (dir_ / "words.sh") + "' >'" + (dir_ / "words") + "'").c_str()), 0);
    std::vector<std::string> words;
    std::istringstream read(ReadFile(dir_ / "words"));
    // Splitting at NUL keeps a line end inside a word, as in the second name. The NUL after the
    // last word leaves no empty word behind.
    for (std::string word; std::getline(read, word, '\0');) words.push_back(word);
    EXPECT_EQ(words, (std::vector<std::string>{names[next++], "--tape", tape, "--trace"}));
  }
  EXPECT_EQ(next, names.size()) << o.out;
}

TEST_F(TurTestCommand, AProgramThatCannotBeReadFailsItsCasesAndTheOthersRun) {
  // The length is given because the string holds NULs, at which a plain literal would end. Five
  // bytes are one record of 4 and one byte over.
  dir_.Write("eve.tur", std::string("\x04\0\0\0\x04", 5));
  // Two errors, an unknown word and a write without its symbol: the report prints the first and
  // counts the other.
  dir_.Write("fay.txt", "jump 3\nhalt\nwrite\n");
  const Outcome o = Test({"cases.txt", "eve.tur", "fay.txt", "gus.tur", "ana.tur"});
  // A program's problem is told once, not once for every case, yet all three of its cases count as
  // failed. The rows keep the order of the arguments, and ana is graded although three programs
  // before it could not run.
  EXPECT_EQ(o.out,
            "eve.tur: formato ilegal, its length, 5 bytes, is not a multiple of 4\n"
            "fay.txt:1:1: error: unknown word \"jump\" (expected left, right, write, if, goto or "
            "halt) (and 1 more error)\n"
            "gus.tur: cannot read it: no such file or directory\n"
            "\n"
            "eve.tur:  0 passed, 3 failed\n"
            "fay.txt:  0 passed, 3 failed\n"
            "gus.tur:  0 passed, 3 failed\n"
            "ana.tur:  3 passed, 0 failed\n"
            "3 passed, 9 failed\n");
  EXPECT_EQ(o.status, kExitUsage);
  // A source with errors is the program's fault, not a file that cannot be read.
  EXPECT_EQ(Test({"cases.txt", "fay.txt"}).status, kExitNotHalted);
}

// A submission is the student's, and so is where it leads: a link that leads out of its folder
// would bring the grader's own files into the reports, its environment and its secrets, and a
// FIFO would stop the grading. Each gets its row, saying why it was not graded.
TEST_F(TurTestCommand, SubmissionsAreReadOnlyFromOrdinaryFilesInsideTheirFolder) {
  // The environment and secret.txt hold the same word, so one search at the end covers both.
  ASSERT_EQ(::setenv("ORV_GRADER_SECRET", "hunter2", 1), 0);
  dir_.Write("secret.txt", "TOKEN=hunter2\n");
  fs::create_directories(dir_ / "class/sub");
  fs::copy_file(dir_ / "ana.tur", dir_ / "class/ana.tur");
  fs::copy_file(dir_ / "ana.tur", dir_ / "class/sub/deep.tur");
  // Relative link targets are resolved from the folder that holds the link: "sub" means class/sub,
  // and "../secret.txt" means the file beside class.
  fs::create_directory_symlink("sub", dir_ / "class/linked");
  fs::create_symlink("ana.tur", dir_ / "class/same.tur");
  fs::create_symlink("sub/deep.tur", dir_ / "class/down.tur");
  fs::create_symlink("../secret.txt", dir_ / "class/up.txt");
  fs::create_symlink(dir_ / "secret.txt", dir_ / "class/whole.txt");
  fs::create_symlink("/proc/self/environ", dir_ / "class/env.txt");
  fs::create_symlink("sub/../../secret.txt", dir_ / "class/round.txt");
  fs::create_symlink("gone.txt", dir_ / "class/none.txt");
  fs::create_directory(dir_ / "class/folder");
  // Opening a FIFO to read waits for a writer, and there is none here, so a run that opened it
  // would hang instead of failing.
  ASSERT_EQ(::mkfifo((dir_ / "class/fifo.txt").c_str(), 0600), 0);
  // A null text marks an entry that must be graded. The loops below build the arguments and the
  // expected rows from this one table, so a new entry needs no other change.
  const struct {
    const char* entry;
    const char* says;  // none: graded
  } entries[] = {
      {"class/ana.tur", nullptr},
      {"class/same.tur", nullptr},
      {"class/down.tur", nullptr},
      {"class/linked/deep.tur", nullptr},
      {"class/up.txt", "it is a link that leads out of its folder"},
      {"class/whole.txt", "it is a link that leads out of its folder"},
      {"class/env.txt", "it is a link that leads out of its folder"},
      {"class/round.txt", "it is a link that leads out of its folder"},
      {"class/none.txt", "it is a link to nothing"},
      {"class/folder", "it is a directory"},
      {"class/fifo.txt",
       "it is a named pipe, which tur does not wait on (give - and send it to standard input)"},
  };
  std::vector<std::string> args = {"cases.txt"};
  for (const auto& e : entries) args.push_back(e.entry);
  args.insert(args.end(), {"--junit", "report.xml"});
  const Outcome o = Test(args);
  ::unsetenv("ORV_GRADER_SECRET");
  EXPECT_EQ(o.status, kExitUsage);
  const std::string xml = ReadFile(dir_ / "report.xml");
  for (const auto& e : entries) {
    SCOPED_TRACE(e.entry);
    // The names are padded to the width of the longest, so the pattern allows one or more blanks
    // before the counts.
    const std::string row = std::string(e.entry) + ": +" + (e.says ? "0 passed, 3" : "3 passed, 0");
    EXPECT_THAT(o.out, ::testing::ContainsRegex(row + " failed\n"));
    if (e.says) {
      const std::string message = std::string(e.entry) + ": cannot read it: " + e.says;
      EXPECT_THAT(o.out, HasSubstr(message + "\n"));
      // The same message must stand in the table and in the JUnit report, where it is an error and
      // not a failure.
      EXPECT_THAT(xml, HasSubstr("<error message=\"" + message + "\">"));
    }
  }
  for (const std::string& text : {o.out, o.err, xml}) EXPECT_THAT(text, Not(HasSubstr("hunter2")));
  ExpectWellFormedXml(dir_ / "report.xml");
}

TEST_F(TurTestCommand, AOneWordSourceOfAMegabyteGivesAShortReport) {
  dir_.Write("big.txt", std::string(kMaxInputBytes, 'w'));
  const Outcome o = Test({"cases.txt", "big.txt", "--junit", "report.xml"});
  // Just the first 40 characters of the word are quoted, with an ellipsis for the rest.
  EXPECT_THAT(o.out, HasSubstr("big.txt:1:1: error: unknown word \"" + std::string(40, 'w') +
                               "\u2026\" (expected"));
  // The limits on the size would also catch the whole word turning up elsewhere, for instance once
  // for every case in the XML.
  EXPECT_LT(o.out.size(), 1000u);
  EXPECT_LT(fs::file_size(dir_ / "report.xml"), 4000u);
  ExpectWellFormedXml(dir_ / "report.xml");
}

TEST_F(TurTestCommand, EveryNumberOfJobsGivesTheSameReport) {
  // Programs 0, 3, 6 and 9 are a lone left, the other eight a lone halt. All twelve fail their
  // three cases, which with dan makes the 39 failures below.
  for (int i = 0; i < 12; ++i) Assembled("p" + std::to_string(i), i % 3 ? "halt\n" : "left\n");
  std::vector<std::string> args = {"cases.txt", "ana.tur", "dan.tur", "--max-steps", "5000"};
  for (int i = 0; i < 12; ++i) args.push_back("p" + std::to_string(i) + ".tur");
  // Kept as the last argument, so that the loop can replace it with another number of jobs.
  args.push_back("-j1");
  const Outcome one = Test(args);
  // The last value is far more than the 14 programs, so there are more jobs than programs to share
  // out.
  for (const char* jobs : {"-j2", "-j7", "-j64"}) {
    args.back() = jobs;
    const Outcome many = Test(args);
    EXPECT_EQ(many.out, one.out) << jobs;
    EXPECT_EQ(many.status, one.status) << jobs;
  }
  EXPECT_THAT(one.out, HasSubstr("\n3 passed, 39 failed\n"));
}

TEST_F(TurTestCommand, NeverHaltsIsTheExactLoopDetectionOrTheStepLimit) {
  Assembled("swing", "a: right\nleft\ngoto a\n");
  // A counter never comes back to a state: only its step limit ends it.
  fs::copy_file(std::string(ORV_EXAMPLES_DIR) + "/decimal.tur", dir_ / "count.tur");
  // Two ways to earn the verdict: a state that comes back, and a limit of 100000 steps that runs
  // out.
  dir_.Write("loop.cases",
             "blank -> never halts\n"
             "\"00000000\" limit 100000 -> never halts\n");
  const Outcome o = Test({"loop.cases", "swing.tur", "carl.tur", "count.tur", "--brief"});
  EXPECT_THAT(o.out, HasSubstr("carl.tur: loop.cases:1 blank: expected never halts; got \"HALT,\" "
                               "after 1 step, head 500, pc 1\n"));
  EXPECT_THAT(o.out, HasSubstr("swing.tur:  2 passed, 0 failed\n"));
  // On a blank tape the counter halts after counting to 9.
  EXPECT_THAT(o.out, HasSubstr("count.tur: loop.cases:1 blank: expected never halts; got "
                               "\"HALT,\" after 128 steps"));
  EXPECT_THAT(o.out, HasSubstr("count.tur:  1 passed, 1 failed\n"));

  // A case that expects a halt finds the loop too, unless the watch is off.
  dir_.Write("halts.cases", "blank -> halt\n");
  EXPECT_THAT(Test({"halts.cases", "swing.tur", "--brief"}).out,
              HasSubstr("got never halts: instructions 1–3 repeat every 3 steps from step 1\n"));
  // With the watch off just the limit ends the run. 99 steps are 33 whole rounds of three, back at
  // cell 500 and instruction 1; step 100 goes right, hence head 501 and pc 2.
  EXPECT_THAT(
      Test({"halts.cases", "swing.tur", "--max-steps", "100", "--brief", "--no-detect-loops"}).out,
      HasSubstr("got step limit: no end after 100 steps, head 501, pc 2\n"));
}

TEST_F(TurTestCommand, EveryEndingCanBeExpected) {
  Assembled("jump", "halt\ngoto 40\n");
  Assembled("write", "write 1\n");
  Assembled("left", "left\n");
  dir_.Write("empty.tur", "");
  // One case for each ending, and each of the four programs that are not empty meets exactly one
  // of them.
  dir_.Write("endings.cases",
             "blank -> bad jump\n"
             "blank -> no halt instruction, tape \"1\", head 500, pc 2\n"
             "blank at 1 -> off the tape, head 1, pc 1\n"
             "blank -> halt, pc 1\n");
  const Outcome o = Test(
      {"endings.cases", "jump.tur", "write.tur", "left.tur", "carl.tur", "empty.tur", "--brief"});
  // The jump to 40 is reported although the halt before it would end the run first: the bad jump
  // is found without running that far.
  EXPECT_THAT(o.out, HasSubstr("jump.tur: endings.cases:2 blank: expected no halt instruction, "
                               "tape \"1\", head 500, pc 2; got \"salto muy largo,\": instruction "
                               "2 jumps to 40, outside 1..2\n"));
  EXPECT_THAT(o.out, HasSubstr("write.tur: endings.cases:3 blank: expected off the tape, head 1, "
                               "pc 1; got \"no hay instrucción HALT,\" after 1 step, head 1, pc "
                               "2\n"));
  EXPECT_THAT(o.out, HasSubstr("empty.tur: endings.cases:1 blank: expected bad jump; got the "
                               "program is empty: nothing ran\n"));
  // The empty program passes nothing: that nothing ran is not one of the endings a case can
  // expect.
  for (const char* row : {"jump.tur:   1 passed", "write.tur:  1 passed", "left.tur:   1 passed",
                          "carl.tur:   1 passed", "empty.tur:  0 passed"}) {
    EXPECT_THAT(o.out, HasSubstr(row));
  }
}

TEST_F(TurTestCommand, TapGivesATestPointACase) {
  const Outcome o = Test({"--tap", "cases.txt", "ana.tur", "carl.tur"});
  EXPECT_EQ(o.status, kExitNotHalted);
  // The plan is programs times cases, 2 times 3, and the numbers run on from one program to the
  // next, so carl's first case is point 4.
  EXPECT_THAT(o.out, ::testing::StartsWith("TAP version 13\n1..6\nok 1 - ana.tur cases.txt:2 "
                                           "\"111+11\"\nok 2 - ana.tur cases.txt:3 zero\n"));
  // Single quotes hold the scalar, so the double quotes around the tapes need no escape.
  EXPECT_THAT(o.out, HasSubstr("not ok 4 - carl.tur cases.txt:2 \"111+11\"\n"
                               "  ---\n"
                               "  expected: 'halt, tape \"11111\", head 504'\n"
                               "  got: '\"HALT,\" after 1 step, tape \"111+11\", head 500'\n"
                               "  ...\n"));
  EXPECT_THAT(o.out, ::testing::EndsWith("# carl.tur: 0 passed, 3 failed\n# 3 passed, 3 failed\n"));
}

TEST_F(TurTestCommand, JunitIsWellFormedWithEveryNameEscaped) {
  // A name with every character XML gives a meaning to, and one that would set a terminal's title.
  const std::string odd = "a&b<c>\"d'\033]0;x\007.tur";
  // A copy of carl, which fails all three cases, so the row and the counts of the odd name are
  // known beforehand.
  fs::copy_file(dir_ / "carl.tur", dir_ / odd);
  const Outcome o = Test({"cases.txt", "ana.tur", odd, "missing.tur", "--junit", "report.xml"});
  EXPECT_EQ(o.status, kExitUsage);
  EXPECT_THAT(o.out, HasSubstr("3 passed, 6 failed\n"));
  const std::string xml = ReadFile(dir_ / "report.xml");
  // Nine tests are three programs with three cases each. The odd copy's wrong answers are
  // failures, while the cases of the missing program are errors, counted apart.
  EXPECT_THAT(xml, ::testing::StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<testsuites name=\"tur test cases.txt\" tests=\"9\" "
                                         "failures=\"3\" errors=\"3\""));
  // The characters with a meaning in XML become entities. ESC and BEL, which XML 1.0 cannot hold
  // even as references, become the texts \033 and \007.
  EXPECT_THAT(xml, HasSubstr("<testsuite name=\"a&amp;b&lt;c&gt;&quot;d&apos;\\033]0;x\\007.tur\" "
                             "tests=\"3\" failures=\"3\" errors=\"0\""));
  EXPECT_THAT(xml, HasSubstr("<error message=\"missing.tur: cannot read it: no such file or "
                             "directory\">"));
  EXPECT_THAT(xml, Not(HasSubstr("\033")));
  ExpectWellFormedXml(dir_ / "report.xml");
  EXPECT_EQ(TapProblem(Test({"cases.txt", "ana.tur", odd, "missing.tur", "--tap"}).out), "");
  // To standard output, instead of the table.
  const Outcome piped = Test({"cases.txt", "ana.tur", "--junit", "-"});
  // Looking backwards from position 0 can match only there, so this asks whether the output starts
  // with the XML declaration.
  EXPECT_EQ(piped.out.rfind("<?xml", 0), 0u);
  EXPECT_EQ(piped.status, kExitOk);
}

TEST_F(TurTestCommand, EveryReportIsWellFormedWhateverTheNamesAndTextsHold) {
  // Noncharacters, which XML and YAML forbid, a C1 control, a C0 control and a byte that is not
  // UTF-8, in file names, in a case's name and in a word of a source.
  const std::vector<std::string> odd = {
      "non\xEF\xBF\xBE.tur", "\xEF\xBF\xBF.tur", "plane\xF0\x9F\xBF\xBE.tur",
      "c1\xC2\x85.tur",      "bad\xFF.tur",      "ctl\x01.tur"};
  for (const std::string& name : odd) fs::copy_file(dir_ / "carl.tur", dir_ / name);
  dir_.Write("word.txt", "wri\xEF\xBF\xBFte 1\n");
  dir_.Write("odd.cases",
             std::string(kCases) + "odd\xEF\xBF\xBE name: \"1\" -> halt, tape \"11\"\n");
  std::vector<std::string> args = {"odd.cases", "ana.tur", "word.txt"};
  args.insert(args.end(), odd.begin(), odd.end());
  // A copy, because args is needed once more with --tap in place of --junit.
  std::vector<std::string> junit = args;
  junit.insert(junit.end(), {"--junit", "report.xml"});
  const Outcome o = Test(junit);
  // Eight programs with four cases make 32 results. Just ana passes, and only the three sums: the
  // added case has no plus to add at.
  EXPECT_THAT(o.out, HasSubstr("3 passed, 29 failed\n"));
  ExpectWellFormedXml(dir_ / "report.xml");
  const std::string xml = ReadFile(dir_ / "report.xml");
  EXPECT_THAT(xml, HasSubstr("<testsuite name=\"non\\ufffe.tur\""));
  EXPECT_THAT(xml, HasSubstr("odd.cases:5 odd\\ufffe name"));
  EXPECT_THAT(xml, HasSubstr("unknown word &quot;wri\\uffffte&quot;"));
  args.push_back("--tap");
  const Outcome tap = Test(args);
  EXPECT_EQ(TapProblem(tap.out), "") << tap.out;
  // The XML and TAP checks would let some of these through, such as U+0085, so the raw bytes are
  // also searched for directly.
  for (const std::string& text : {o.out, xml, tap.out}) {
    for (const char* raw :
         {"\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xF0\x9F\xBF\xBE", "\xC2\x85", "\xFF", "\x01"}) {
      EXPECT_THAT(text, Not(HasSubstr(raw))) << ::testing::PrintToString(raw);
    }
  }

  // Whatever a message holds, the reports write it escaped: the last guard, below the words.
  const std::vector<TestCase> cases = ReadCases(kCases).cases;
  // A grading made by hand goes straight to the report writers, past the steps that escape names
  // and messages earlier on. The writers have to keep the output well formed by themselves.
  Grading g;
  g.programs.push_back({"raw\xEF\xBF\xBE", nullptr, {}});
  g.programs.back().problem.failure = LoadFailure::kUnreadable;
  g.programs.back().problem.message = "raw \x02 \xEF\xBF\xBF \xFF\nand a line end";
  CaseResult error;
  error.error = true;
  // One row for the one program, with a result for each case, all marked as errors.
  g.results.assign(1, std::vector<CaseResult>(cases.size(), error));
  dir_.Write("raw.xml", JunitReport("raw\x03.cases", cases, g));
  ExpectWellFormedXml(dir_ / "raw.xml");
  EXPECT_EQ(TapProblem(TapReport("raw\x03.cases", cases, g)), "");
}

TEST_F(TurTestCommand, AMalformedCasesFileIsReportedBeforeAnythingRuns) {
  dir_.Write("bad.cases", "\"1\" -> halt\n\"11\" -> stops\n\n\"1\" at 0 -> halt\n");
  const Outcome o = Test({"bad.cases", "ana.tur", "missing.tur", "--junit", "r.xml"});
  EXPECT_EQ(o.status, kExitUsage);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "bad.cases:2:9: error: expected the ending: halt, off the tape, no halt instruction, "
            "bad jump or never halts\n"
            "bad.cases:4:8: error: at must be from 1 to 1000\n"
            "tur: bad.cases: 2 errors, nothing run\n");
  // Not even an empty report is left behind.
  EXPECT_FALSE(fs::exists(dir_ / "r.xml"));

  dir_.Write("empty.cases", "# nothing yet\n");
  // A file of comments alone is refused, as a grading of no cases would otherwise look like a
  // success.
  EXPECT_EQ(Test({"empty.cases", "ana.tur"}).err,
            "tur: empty.cases: holds no cases; nothing run\n");
}

TEST_F(TurTestCommand, RefusesWhatCannotWork) {
  // Each entry pairs arguments with a part of the message they must give. The 20-digit limit is
  // beyond 64 bits and has to be refused as too large, not wrapped to a smaller number.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"cases.txt"}, "test needs a cases file and at least one program"},
      {{"cases.txt", "ana.tur", "-j", "0"}, "-j needs a number of jobs from 1 to 1024"},
      {{"cases.txt", "ana.tur", "--max-steps", "many"}, "--max-steps needs a whole number"},
      {{"cases.txt", "ana.tur", "--max-steps", "99999999999999999999"},
       "--max-steps 99999999999999999999: too large"},
      {{"-", "-"}, "standard input (\"-\") can be read only once"},
      {{"cases.txt", "ana.tur", "--tap", "--junit", "-"}, "both want standard output"},
      {{"cases.txt", "ana.tur", "--junit", "cases.txt"}, "the JUnit report would overwrite it"},
      {{"cases.txt", "ana.tur", "--junit", "no/such/dir/r.xml"},
       "no/such/dir/r.xml: cannot write it: no such file or directory"},
      {{"missing.cases", "ana.tur"}, "missing.cases: cannot read it: no such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Outcome o = Test(c.args);
    EXPECT_EQ(o.status, kExitUsage);
    EXPECT_THAT(o.err, HasSubstr(c.message));
  }
}

TEST_F(TurTestCommand, ReadsCasesOrAProgramFromStandardInput) {
  // Every call reads the input from its start, as the session makes a new stream from this string
  // each time.
  tur_.input = kCases;
  const Outcome cases = Test({"-", "ana.tur"});
  EXPECT_EQ(cases.out, "ana.tur:  3 passed, 0 failed\n3 passed, 0 failed\n");
  EXPECT_EQ(cases.status, kExitOk);
  // The cases come from the file now, so "-" is free to stand for a program, which the report
  // calls "standard input".
  tur_.input = ReadFile(dir_ / "bea.txt");
  const Outcome o = Test({"cases.txt", "-", "carl.tur"});
  EXPECT_THAT(o.out, HasSubstr("standard input:  3 passed, 0 failed\n"));
}

// Each example comes with its cases, which document and check it at once.
TEST(TurTestExamples, EveryExamplePassesItsCasesAsAProgramFileAndAsASource) {
  int examples = 0;
  for (const auto& e : fs::directory_iterator(ORV_EXAMPLES_DIR)) {
    // Goes by the sources: each .txt names its example, and the .cases and .tur files are found by
    // changing the extension.
    if (e.path().extension() != ".txt") continue;
    fs::path cases = e.path();
    cases.replace_extension(".cases");
    fs::path program = e.path();
    program.replace_extension(".tur");
    SCOPED_TRACE(e.path().filename().string());
    ASSERT_TRUE(fs::exists(cases)) << "every example needs its cases";
    const Outcome o = TurSession{}({"test", cases.string(), program.string(), e.path().string()});
    EXPECT_EQ(o.status, kExitOk) << o.out << o.err;
    // The blank before the 0 matters: without it "10 failed" would match too.
    EXPECT_THAT(o.out, ::testing::EndsWith(" 0 failed\n"));
    EXPECT_EQ(o.err, "");
    ++examples;
  }
  // Guards against a loop that found nothing, which would pass without checking a single example.
  EXPECT_GE(examples, 8);
}

}  // namespace
}  // namespace orv::tur
