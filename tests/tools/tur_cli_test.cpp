/*
 * Runs the tur command line in process, through TurMain, and checks what a user would see: exit
 * status, standard output, error text and the files left on disk. Most tests go through one helper
 * that captures both streams as strings, and a fixture gives each test a directory for its inputs
 * and outputs. The shipped examples serve as data: their sources are assembled, listed back, run
 * against the output written in their headers and drawn as pictures. Pictures are decoded again
 * and read cell by cell, so the checks rest on pixels and texts rather than on file bytes. Tables
 * of small programs cover the ways a run can end and the wording of refusals.
 */
#include "tools/tur/tur_cli.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "files/store/posix_file_system.h"
#include "files/store/program_file.h"
#include "tests/source/test_programs.h"
#include "tests/tools/png_decode.h"
#include "tools/tur/dot.h"
#include "tools/tur/fd_output.h"
#include "tools/tur/lister.h"
#include "tools/tur/source.h"

namespace orv::tur {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// What one command left behind. The two streams are kept apart so that a test can require one to
// be empty while it checks the other.
struct Outcome {
  int status;
  std::string out, err;
};

// No process is started: the arguments go straight to TurMain, without the program's name, and the
// streams are strings. The file system is the real one, so every path a test passes must exist on
// disk or be meant to be missing.
Outcome Tur(const std::vector<std::string>& args) {
  PosixFileSystem files;
  std::ostringstream out, err;
  const int status = TurMain(args, out, err, files);
  return {status, out.str(), err.str()};
}

// A file that cannot be opened reads as an empty string, not as an error. Callers for whom that
// matters check for it, as the test of the examples does with the shipped bytes.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed and
// the file closed before the next command reads it. An existing file is replaced.
void WriteBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// A directory of its own for each test, removed afterwards.
class TurCliTest : public ::testing::Test {
 protected:
  // The process number keeps test processes that run side by side apart, and the test's name does
  // the same within one process. The name of a parameterised test holds a slash, as in
  // "ReportsTheEndInTheSimulatorsWords/Halt", so the path may be two levels deep;
  // create_directories makes both.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tur-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process numbers come round again, so a directory left by a run that was killed could have
    // this name. Its old files must not pass for this test's output.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Assembles `source` into NAME.tur and returns its path.
  std::string Assembled(const std::string& name, const std::string& source) {
    // The command is given no -o, so this relies on asm writing NAME.tur beside NAME.txt. The
    // status is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value; a failure is recorded and the caller goes on.
    WriteBytes(Path(name + ".txt"), source);
    const Outcome o = Tur({"asm", Path(name + ".txt")});
    EXPECT_EQ(o.status, kExitOk) << o.err;
    return Path(name + ".tur");
  }

  fs::path dir_;
};

std::vector<fs::path> ExampleSources() {
  std::vector<fs::path> sources;
  for (const auto& e : fs::directory_iterator(ORV_EXAMPLES_DIR)) {
    if (e.path().extension() == ".txt") sources.push_back(e.path());
  }
  // A directory is iterated in no specified order; sorting makes the examples run, and fail, in
  // the same order everywhere.
  std::sort(sources.begin(), sources.end());
  return sources;
}

TEST_F(TurCliTest, ExamplesAreTheirSourcesAssembledAndListBackToTheSameBytes) {
  const auto sources = ExampleSources();
  // Without a lower bound, an empty or wrong examples directory would leave the loop with nothing
  // to do and the test would pass.
  ASSERT_GE(sources.size(), 8u);
  for (const fs::path& source : sources) {
    SCOPED_TRACE(source.filename().string());
    // replace_extension changes the path it is called on, so it works on a copy and `source` still
    // names the text file below.
    const std::string shipped = ReadBytes(fs::path(source).replace_extension(".tur"));
    ASSERT_FALSE(shipped.empty()) << "the .tur file is missing; run scripts/examples";

    const std::string fresh = Path("fresh.tur");
    ASSERT_EQ(Tur({"asm", source.string(), "-o", fresh}).status, kExitOk);
    EXPECT_EQ(ReadBytes(fresh), shipped) << "the .tur file is out of date; run scripts/examples";

    // The second half closes the circle: the listing of the fresh file is itself a source, and
    // assembling it writes listed.tur, which must equal the shipped bytes again.
    const Outcome listed = Tur({"list", fresh});
    ASSERT_EQ(listed.status, kExitOk) << listed.err;
    WriteBytes(Path("listed.txt"), listed.out);
    ASSERT_EQ(Tur({"asm", Path("listed.txt")}).status, kExitOk);
    EXPECT_EQ(ReadBytes(Path("listed.tur")), shipped);
  }
}

TEST_F(TurCliTest, AnyProgramWithZeroUnusedFieldsListsAndAssemblesBack) {
  // The fixed seed gives the same program on every run, so a failure can be repeated.
  std::mt19937 random(8);
  auto program = std::make_unique<ProgramTable>();
  constexpr int16_t kCount = 2999;
  // Instructions are numbered from 1, and entry 0 stays unused. With 2999 of them, each target
  // drawn below lies inside the program.
  for (int i = 1; i <= kCount; ++i) {
    Instruction& ins = (*program)[i];
    ins.op = static_cast<uint8_t>(random() % 6);
    // Only the fields a kind uses are filled in. The listing has no place for the others, so a
    // value there would be lost and the bytes could not match after assembling. Symbols run from
    // code 32, the space, to 32 + 93 = 125, the closing brace.
    if (ins.op == OpIf || ins.op == OpWrite) ins.symbol = static_cast<uint8_t>(' ' + random() % 94);
    if (ins.op <= OpIf) ins.target = static_cast<int16_t>(1 + random() % 2999);
  }
  PosixFileSystem files;
  ASSERT_EQ(WriteProgramFile(files, Path("random.tur"), *program, kCount), SaveOutcome::kSaved);

  const Outcome listed = Tur({"list", Path("random.tur")});
  ASSERT_EQ(listed.status, kExitOk) << listed.err;
  WriteBytes(Path("random.txt"), listed.out);
  const Outcome again = Tur({"asm", Path("random.txt"), "-o", Path("again.tur")});
  ASSERT_EQ(again.status, kExitOk) << again.err;
  EXPECT_EQ(ReadBytes(Path("again.tur")), ReadBytes(Path("random.tur")));
}

// A documented run in an example's header: "#   $ tur run NAME.tur ARGS", then the lines it
// prints, each after "#   ", up to an empty comment line.
struct DocumentedRun {
  std::vector<std::string> args;
  std::string output;
};

// Words are split at white space only, with no quoting, so a documented command cannot have an
// argument that contains a space.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Reads the header line by line with `open` as its state: it points to the run whose output is
// being collected, or is null between runs. Lines outside a run are skipped, so prose in the
// header does no harm as long as an output block is closed before it.
std::vector<DocumentedRun> DocumentedRuns(const fs::path& source) {
  std::vector<DocumentedRun> runs;
  std::ifstream in(source);
  constexpr std::string_view kCommand = "#   $ tur ";
  constexpr std::string_view kShown = "#   ";
  DocumentedRun* open = nullptr;
  for (std::string line; std::getline(in, line);) {
    // This test must come before the one for output: a command line also begins with "#   ", and
    // would otherwise be added to the output of the run above it.
    if (line.starts_with(kCommand)) {
      runs.push_back({SplitWords(line.substr(kCommand.size())), ""});
      for (std::string& a : runs.back().args) {
        // The header names the program without a directory. Resolving it beside its source makes
        // the result independent of where the tests are started.
        if (a.ends_with(".tur")) a = (source.parent_path() / a).string();
      }
      // Adding to the vector may move its elements and leave the old pointer dangling, so `open`
      // is set anew after each push_back.
      open = &runs.back();
    } else if (open && line.starts_with(kShown)) {
      open->output += line.substr(kShown.size()) + "\n";
    } else {
      // A bare "#" lacks the three spaces of an output line and ends the block, as does any line
      // of code.
      open = nullptr;
    }
  }
  return runs;
}

TEST_F(TurCliTest, EveryExampleDoesWhatItsHeaderSays) {
  int runs = 0;
  for (const fs::path& source : ExampleSources()) {
    for (const DocumentedRun& run : DocumentedRuns(source)) {
      SCOPED_TRACE(source.filename().string() + ": " + ::testing::PrintToString(run.args));
      const Outcome o = Tur(run.args);
      EXPECT_EQ(o.out, run.output);
      EXPECT_EQ(o.status, kExitOk) << o.err;
      ++runs;
    }
  }
  // Guards against a change in the header's layout that would make the parser find no runs and the
  // test pass idly.
  EXPECT_GE(runs, 10);
}

TEST_F(TurCliTest, BusyBeaversLeaveTheirChampionCountsOfOnes) {
  for (const auto& [name, ones] :
       {std::pair{"bb2", 4}, std::pair{"bb3", 6}, std::pair{"bb4", 13}}) {
    const Outcome o = Tur({"run", std::string(ORV_EXAMPLES_DIR) + "/" + name + ".tur"});
    ASSERT_EQ(o.status, kExitOk) << name << o.err;
    // Counts only in the text after the first ": ", which follows the tape's cell range. The line
    // before it and the range hold digits of their own, such as the 1 in "head 501", which would
    // be counted as ones.
    const std::string tape = o.out.substr(o.out.find(": ") + 2);
    EXPECT_EQ(std::count(tape.begin(), tape.end(), '1'), ones) << name;
    EXPECT_THAT(o.out, StartsWith("HALT,")) << name;
  }
}

// One row of the table below: a source to assemble, the options added after the program's path,
// and the exact status and output wanted.
struct RunCase {
  const char* name;
  const char* source;
  std::vector<std::string> options;
  int status;
  const char* output;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its messages instead of
// printing the struct's bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class TurRunTest : public TurCliTest, public ::testing::WithParamInterface<RunCase> {};

// The whole output is compared, not a part of it, so the cell ranges, plurals and line ends count
// too. Every ending, also one without HALT, is reported on standard output, and the error stream
// stays empty.
TEST_P(TurRunTest, ReportsTheEndInTheSimulatorsWords) {
  const RunCase& c = GetParam();
  std::vector<std::string> args = {"run", Assembled("p", c.source)};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const Outcome o = Tur(args);
  EXPECT_EQ(o.out, c.output);
  EXPECT_EQ(o.status, c.status) << o.err;
  EXPECT_EQ(o.err, "");
}

// The counts can be followed by hand. In Break, "2:3" stops before instruction 2 runs for the
// third time: two rounds of three steps and one write make 7 steps, with the head at 500 + 2. In
// OffTheLeftEnd, the move that fails counts as step 5 and the head stays on cell 1. In NeverHalts,
// the state after step 2 (head 501, pc 3, an "a" on the tape) returns after step 6, hence the
// period of 4. In BadJump, the jump is refused although the halt before it would have ended the
// run.
INSTANTIATE_TEST_SUITE_P(
    Table, TurRunTest,
    ::testing::Values(
        RunCase{"Halt",
                "write 1\nright\nwrite 0\nhalt\n",
                {},
                kExitOk,
                "HALT, 4 steps, head 501, pc 4\ntape 500..501: 10\n"},
        RunCase{"OffTheLeftEnd",
                "l: left\ngoto l\n",
                {"--at", "3"},
                kExitNotHalted,
                "Fuera de la cinta, 5 steps, head 1, pc 1\ntape: blank\n"},
        RunCase{"EmptyProgram",
                "# nothing yet\n",
                {},
                kExitNotHalted,
                "the program is empty: nothing to run\n"},
        RunCase{"NoHalt",
                "if ' ' 3\nhalt\nwrite x\n",
                {"--tape", "  ab"},
                kExitNotHalted,
                "no hay instrucción HALT, 2 steps, head 500, pc 4\ntape 500..503: x ab\n"},
        RunCase{"BadJump",
                "halt\ngoto 40\n",
                {},
                kExitNotHalted,
                "salto muy largo, instruction 2 jumps to 40, outside 1..2\n"},
        RunCase{"StepLimit",
                "a: right\ngoto a\n",
                {"--max-steps=3"},
                kExitNotHalted,
                "step limit, 3 steps, head 502, pc 2\ntape: blank\n"},
        RunCase{"Break",
                "a: write 1\nright\ngoto a\n",
                {"--break", "2:3"},
                kExitNotHalted,
                "break at 2:3, 7 steps, head 502, pc 2\ntape 500..502: 111\n"},
        RunCase{"NeverHalts",
                "right\nwrite a\nleft\ngoto 1\n",
                {"--detect-loops"},
                kExitNeverHalts,
                "never halts: the state at step 2 repeats every 4 steps\n"
                "head 501, pc 3\ntape 501..501: a\n"},
        RunCase{"Trace",
                "if ' ' 2\nwrite '#'\nhalt\n",
                {"--trace", "--at", "1000"},
                kExitOk,
                "       1     1 if ' ' 2     head 1000 ' '\n"
                "       2     2 write '#'    head 1000 ' '\n"
                "       3     3 halt         head 1000 '#'\n"
                "HALT, 3 steps, head 1000, pc 3\ntape 1000..1000: #\n"},
        RunCase{"TapeInUtf8",
                "halt\n",
                {"--tape", "añ☺"},
                kExitOk,
                "HALT, 1 step, head 500, pc 1\ntape 500..502: añ☺\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurCliTest, RefusesBadArgumentsAndFilesWithOneLineEach) {
  // Five bytes are one record of four and one byte too many. The length is passed because a plain
  // literal would end at its first zero byte. Most option cases name this file on purpose: they
  // expect the option's message, which shows that options are checked before the program is read.
  WriteBytes(Path("odd.tur"), std::string("\x04\0\0\0\x04", 5));
  WriteBytes(Path("prog.txt"), "halt\n");
  // Each message is a fragment that must appear in the error text. Limits are tried just outside:
  // cell 1001, instruction 3000, and "abc" from cell 999, whose third symbol would need cell 1001.
  // Of the step counts that are too large, one does not fit in 64 bits and the other does.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "usage: tur"},
      {{"frobnicate"}, "unknown command \"frobnicate\""},
      {{"run"}, "run needs a program file"},
      {{"run", Path("missing.tur")}, "missing.tur: cannot read it: no such file or directory"},
      {{"list", Path("odd.tur")}, "odd.tur: formato ilegal,"},
      {{"run", Path("odd.tur"), "--max-steps", "-1"}, "--max-steps needs a whole number"},
      {{"run", Path("odd.tur"), "--max-steps", "99999999999999999999"},
       "--max-steps 99999999999999999999: too large"},
      {{"run", Path("odd.tur"), "--max-steps", "1000000000000000001"},
       "--max-steps 1000000000000000001: too large"},
      {{"run", "--", "-p.txt"}, "-p.txt: cannot read it: no such file or directory"},
      {{"run", Path("odd.tur"), "--at", "1001"}, "--at needs a cell from 1 to 1000"},
      {{"run", Path("odd.tur"), "--break", "3000"}, "--break needs an instruction from 1 to 2999"},
      {{"run", Path("odd.tur"), "--break", "2:0"}, "or N:K for its K-th time, not \"2:0\""},
      {{"run", Path("prog.txt"), "--break", "2"}, "--break 2: the program has 1 instruction"},
      {{"run", Path("odd.tur"), "--at", "999", "--tape", "abc"}, "runs past cell 1000"},
      {{"run", Path("odd.tur"), "--tape", "\xE2\x82\xAC"}, "\"\xE2\x82\xAC\" is not a symbol"},
      {{"run", Path("odd.tur"), "--tape"}, "--tape needs a value"},
      {{"run", Path("odd.tur"), "--trace=yes"}, "--trace takes no value"},
      {{"run", Path("odd.tur"), "--fast"}, "run has no option --fast"},
      // A missing program is said before a wrong value, an unknown option before both.
      {{"run", "--at", "0"}, "run needs a program file"},
      {{"run", Path("odd.tur"), "--at", "0", "--fast"}, "run has no option --fast"},
      {{"asm", Path("prog.txt"), "-o", ""}, "-o needs a file name"},
      {{"asm", Path("missing.txt")}, "missing.txt: cannot read it"},
      {{"asm", dir_.string()}, "cannot read it: it is a directory"},
      {{"asm", Path("prog.txt"), "-o", Path("prog.txt")}, "would overwrite the source"},
  };
  // Without arguments tur prints its usage: the help's first lines, up to the first empty one.
  const std::string help = Tur({"--help"}).out;
  // The range ends just after the first of the two adjacent newlines, so the last usage line's own
  // newline is counted and the empty line's is not. For "a\nb\n\nc" the search gives 3, the range
  // covers four characters and the count is 2.
  const auto usageLines = std::count(help.begin(), help.begin() + help.find("\n\n") + 1, '\n');
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Outcome o = Tur(c.args);
    EXPECT_EQ(o.status, kExitUsage);
    EXPECT_THAT(o.err, HasSubstr(c.message));
    EXPECT_EQ(o.out, "");
    // One newline means one line of error, complete with its end. Only the call without arguments
    // may print more.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), c.args.empty() ? usageLines : 1)
        << o.err;
  }
}

// Every help fits a terminal of 80 columns, counted in characters.
TEST_F(TurCliTest, EveryHelpFitsEightyColumns) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"},
                                             {"list", "-h"},
                                             {"asm", "-h"},
                                             {"run", "-h"},
                                             {"dot", "-h"},
                                             {"test", "-h"},
                                             {"exercises", "-h"}}) {
    std::istringstream help(Tur(args).out);
    for (std::string line; std::getline(help, line);) {
      // In UTF-8 every byte after a character's first has the form 10xxxxxx. Skipping those counts
      // characters: the two bytes of "ó" make one column.
      const auto columns = std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      });
      EXPECT_LE(columns, 80) << args[0] << ": " << line;
    }
  }
}

// Whatever a command writes on standard output, a write that fails (here on a full disk) fails
// the command with the cause, never with the status of success.
TEST_F(TurCliTest, AWriteErrorOnStandardOutputFailsEveryCommandWithItsCause) {
  const std::string program = Assembled("p", "write 1\nhalt\n");
  WriteBytes(Path("p.cases"), "blank -> halt, tape \"1\"\n");
  // One entry for each way of reaching standard output, including the "-" that sends a program, a
  // picture or a test report there. A new command that prints belongs in this list.
  const std::vector<std::vector<std::string>> commands = {
      {"--help"},
      {"--version"},
      {"help", "run"},
      {"run", "--help"},
      {"list", program},
      {"asm", Path("p.txt"), "-o", "-"},
      {"run", program},
      {"run", program, "--picture", "-"},
      {"dot", program},
      {"test", Path("p.cases"), program},
      {"test", Path("p.cases"), program, "--junit", "-"},
  };
  // On Linux, /dev/full accepts being opened but fails each write with "no space left on device".
  // Where it does not exist the test is skipped, since there is no other full disk at hand.
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  for (const auto& args : commands) {
    SCOPED_TRACE(::testing::PrintToString(args));
    PosixFileSystem files;
    std::istringstream in;
    std::ostringstream err;
    // The buffer is new for each command, so an error kept from one cannot make the next one fail.
    // The descriptor is shared by all of them and closed after the loop.
    FdOutput buffer(full);
    std::ostream out(&buffer);
    Context context{in, out, err, files};
    // A stream remembers only that it failed, not why. This hands TurMain the buffer's error code,
    // from which the message gets its cause. The lambda refers to `buffer`, which therefore has to
    // outlive the call.
    context.outError = [&buffer] { return buffer.error(); };
    EXPECT_EQ(TurMain(args, context), kExitUsage);
    EXPECT_THAT(err.str(),
                HasSubstr("tur: standard output: cannot write it: no space left on device\n"));
  }
  ::close(full);
}

TEST_F(TurCliTest, AsmWithErrorsNamesEachAndWritesNothing) {
  WriteBytes(Path("bad.txt"), "halt\njump 3\nwrite\n");
  // An earlier output with known content: if asm opened its output before it knew of the errors,
  // "old" would be gone. Both errors are reported in one pass, the second at column 6, just past
  // the five letters of "write".
  WriteBytes(Path("bad.tur"), "old");
  const Outcome o = Tur({"asm", Path("bad.txt")});
  EXPECT_EQ(o.status, kExitNotHalted);
  EXPECT_THAT(o.err, HasSubstr("bad.txt:2:1: error: unknown word \"jump\""));
  EXPECT_THAT(o.err, HasSubstr("bad.txt:3:6: error: missing symbol"));
  EXPECT_THAT(o.err, HasSubstr("2 errors, nothing written"));
  EXPECT_EQ(ReadBytes(Path("bad.tur")), "old");
}

TEST_F(TurCliTest, AsmWritesBesideTheSourceAndWarnsOfJumpsTheRunWouldRefuse) {
  // The source has no extension, so .tur is added to its name rather than put in place of one. The
  // jump leads outside the program, which is only a warning here: the file is written and the
  // status is success.
  WriteBytes(Path("far"), "goto 9\n");
  const Outcome o = Tur({"asm", Path("far")});
  EXPECT_EQ(o.status, kExitOk);
  EXPECT_THAT(o.err, HasSubstr("far:1:6: warning: instruction 1 jumps to 9"));
  // One record: kind, symbol, then the target with its low byte first. The length 4 keeps the zero
  // bytes in the string.
  EXPECT_EQ(ReadBytes(Path("far.tur")), std::string("\0\0\x09\0", 4));
}

TEST_F(TurCliTest, ListShowsWhatADamagedFileHolds) {
  // An unknown kind, a symbol outside the editor's range and targets outside the program: the
  // listing shows them, and only the assembler refuses them.
  WriteBytes(Path("odd.tur"), std::string("\x09\0\0\0\x05\xFF\0\0\x01\x01\xFF\xFF\0\0\0\x80", 16));
  const Outcome o = Tur({"list", Path("odd.tur")});
  ASSERT_EQ(o.status, kExitOk) << o.err;
  // Four records of four bytes. The targets are signed: FF FF prints as -1, and 00 80, low byte
  // first, as -32768.
  EXPECT_EQ(o.out, "   1 ?9\n   2 write \\xFF\n   3 if ☺ -1\n   4 goto -32768\n");
}

TEST_F(TurCliTest, AnyFileListsAndRunsWithoutHarm) {
  // Records of every kind, known or not, with targets in and around the program, and now and
  // then a length that is not a whole number of records.
  std::mt19937 random(2999);
  // The generator's seed is fixed, so all 200 rounds are the same each time; SCOPED_TRACE prints
  // the bytes of a round that fails.
  for (int round = 0; round < 200; ++round) {
    const int count = 1 + static_cast<int>(random() % 40);
    std::string bytes;
    for (int i = 0; i < count; ++i) {
      // The remainder lies between 0 and count + 5, so targets run from -3 to count + 2: a few on
      // either side of the program, most inside it when it is long. The generator's type is
      // unsigned; the cast to int comes before the subtraction so that negative targets come out
      // as such.
      const auto target = static_cast<int16_t>(static_cast<int>(random() % (count + 6)) - 3);
      bytes += static_cast<char>(random() % 8);
      // Three symbols out of four are '0', '1' or '2', the ones on the tape "0120" given below, so
      // that conditions are met often enough for runs to branch. The rest may be any byte.
      bytes += static_cast<char>(random() % 4 == 0 ? random() % 256 : '0' + random() % 3);
      bytes += static_cast<char>(target & 0xFF);
      bytes += static_cast<char>((target >> 8) & 0xFF);
    }
    // Every tenth round loses its last byte, leaving 4 * count - 1, which is not a whole number of
    // records. Both list and run must then refuse the file.
    const bool broken = round % 10 == 0;
    if (broken) bytes.pop_back();
    WriteBytes(Path("any.tur"), bytes);
    SCOPED_TRACE(::testing::PrintToString(bytes));

    const Outcome listed = Tur({"list", Path("any.tur")});
    EXPECT_EQ(listed.status, broken ? kExitUsage : kExitOk);
    // The step limit keeps programs that go on for ever short. Loop detection and tracing are on
    // together, so both see the odd records as well.
    const Outcome ran = Tur({"run", Path("any.tur"), "--tape", "0120", "--max-steps", "5000",
                             "--detect-loops", "--trace"});
    if (broken) {
      EXPECT_EQ(ran.status, kExitUsage);
    } else {
      // Which ending a random program reaches is not predicted; it only has to be one of a run's
      // own endings and not a refusal of the file.
      EXPECT_TRUE(ran.status == kExitOk || ran.status == kExitNotHalted ||
                  ran.status == kExitNeverHalts)
          << ran.status << ran.err;
    }
  }
}

TEST_F(TurCliTest, HelpAndVersion) {
  EXPECT_THAT(Tur({"--help"}).out, HasSubstr("--detect-loops"));
  EXPECT_THAT(Tur({"--version"}).out, StartsWith("tur (Orvelta) "));
}

// --- Pictures of runs and graphs of programs ---

std::string Example(const std::string& name) { return std::string(ORV_EXAMPLES_DIR) + "/" + name; }

// A missing file reads as no bytes, which is no PNG, so tests assert `ok` before they look at
// pixels or texts.
DecodedPng ReadPng(const fs::path& p) {
  const std::string bytes = ReadBytes(p);
  return DecodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// The tape of a row as the picture shows it, one character a cell: '.' white, '1' orange, '0' sky
// blue, '?' anything else; read left of the head's stripe, which leaves the cell's first pixel.
std::string RowCells(const DecodedPng& png, int y, int cellWidth, int columns) {
  // One pixel is enough for a cell, since its symbol's colour fills it apart from the head's
  // stripe. This holds only for cells wider than two pixels: in narrower ones the head covers the
  // whole cell and it would read '?'.
  std::string cells;
  for (int x = 0; x < columns * cellWidth; x += cellWidth) {
    const Rgb c = png.At(x, y);
    cells += c == Rgb{0xFF, 0xFF, 0xFF}   ? '.'
             : c == Rgb{0xE6, 0x9F, 0x00} ? '1'
             : c == Rgb{0x56, 0xB4, 0xE9} ? '0'
                                          : '?';
  }
  return cells;
}

// The documented size of the diagram, above its legend: a cell 400 / columns pixels wide, from 1
// to 16; a row 400 / rows pixels tall, from 1 to the cell's width. (A run this short is not tall
// enough to be drawn wider.)
std::pair<int, int> DocumentedSize(int columns, int rows) {
  // For 18 columns, 400 / 18 is 22, cut to 16, so the width is 288. With 401 rows the division
  // gives 0, raised to 1, so the height is 401; with 26 rows it gives 15, so the height is 390.
  const int cell = std::clamp(400 / columns, 1, 16);
  const int row = std::clamp(400 / rows, 1, cell);
  return {columns * cell, rows * row};
}

TEST_F(TurCliTest, TheBusyBeaversRunAsAPictureOfTheDocumentedSize) {
  const Outcome plain = Tur({"run", Example("bb4.tur")});
  const Outcome drawn = Tur({"run", Example("bb4.tur"), "--picture", Path("bb4.png")});
  EXPECT_EQ(drawn.status, kExitOk) << drawn.err;
  // Drawing must not change what the run prints.
  EXPECT_EQ(drawn.out, plain.out);
  EXPECT_EQ(drawn.err, "");

  const DecodedPng png = ReadPng(Path("bb4.png"));
  ASSERT_TRUE(png.ok);
  // 400 steps, so 401 rows; the head reaches cells 490 to 503, and two blank cells either side.
  // The legend below widens the picture to hold its words.
  const auto [width, height] = DocumentedSize(18, 401);
  // Only lower bounds, because the legend adds height and may add width. The diagram keeps its
  // place at the top left, so its own rows are still found at the computed positions.
  EXPECT_GE(png.width, width);
  EXPECT_GT(png.height, height);
  EXPECT_EQ(RowCells(png, height - 1, width / 18, 18), "..1.111111111111..");
  // The first row below the diagram must not look like the final tape; if it did, the diagram
  // would be taller than computed and the row checked above would not be its last.
  EXPECT_NE(RowCells(png, height, width / 18, 18), "..1.111111111111..")
      << "the legend's first row";
  EXPECT_EQ(png.texts.at("Steps"), "400");
  EXPECT_EQ(png.texts.at("Steps per row"), "1");
  EXPECT_EQ(png.texts.at("Ending"), "HALT");
  EXPECT_EQ(png.texts.at("Cells"), "488..505");
  EXPECT_EQ(png.texts.at("Program"), Example("bb4.tur"));
  EXPECT_THAT(png.texts.at("Software"), HasSubstr("tur (Orvelta)"));
}

TEST_F(TurCliTest, ALongRunIsSampledToItsRowsFromTheFirstTapeToTheLast) {
  // With a row every 8 steps, steps 0 to 400 would need 51 rows, one more than allowed. Every 16
  // steps gives 25 rows and the final one, 26 in all.
  const Outcome o = Tur({"run", Example("bb4.tur"), "--picture", Path("bb4.png"), "--rows", "50"});
  ASSERT_EQ(o.status, kExitOk) << o.err;
  const DecodedPng png = ReadPng(Path("bb4.png"));
  ASSERT_TRUE(png.ok);
  // 400 steps in at most 50 rows: every 16 steps, rows 0 to 24 reach step 384, and the last row
  // is the tape after step 400.
  EXPECT_EQ(png.texts.at("Steps per row"), "16");
  const auto [width, height] = DocumentedSize(18, 26);
  ASSERT_GE(png.width, width);
  ASSERT_GT(png.height, height);
  const int rowHeight = height / 26;
  const int cell = width / 18;
  EXPECT_EQ(RowCells(png, 0, cell, 18), "..................");
  EXPECT_EQ(RowCells(png, height - 1, cell, 18), "..1.111111111111..");
  // The row above the last shows step 384. It must differ from the final tape, which shows that
  // the last row was added for step 400 and does not repeat the sample before it.
  EXPECT_NE(RowCells(png, height - 1 - rowHeight, cell, 18), RowCells(png, height - 1, cell, 18));
}

TEST_F(TurCliTest, ARunThatStopsEarlyStillGivesItsPicture) {
  // The step counts include the step that ends the run. Off the tape, from cell 3: write, left,
  // goto twice makes 6, then a write and the failing left make 8. In the loop, the state after
  // step 1 returns every 3 steps, and the picture ends with the first cycle, at 1 + 3 = 4.
  const struct {
    const char* name;
    const char* source;
    std::vector<std::string> options;
    int status;
    const char* ending;
    const char* steps;
  } cases[] = {
      {"off the tape",
       "w: write 1\nleft\ngoto w\n",
       {"--at", "3"},
       kExitNotHalted,
       "Fuera de la cinta",
       "8"},
      {"bad jump", "goto 5\n", {}, kExitNotHalted, "salto muy largo", "0"},
      {"step limit",
       "a: right\ngoto a\n",
       {"--max-steps", "1000"},
       kExitNotHalted,
       "step limit",
       "1000"},
      {"loop",
       "write 0\nr: right\nleft\ngoto r\n",
       {"--detect-loops"},
       kExitNeverHalts,
       "never halts",
       "4"},
      {"past the end", "write 0\n", {"--trace"}, kExitNotHalted, "no hay instrucción HALT", "1"},
      {"empty", "", {}, kExitNotHalted, "the program is empty", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"run", Assembled("p", c.source), "--picture", Path("p.png")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // All cases write to the same name, so the picture of the case before is removed; otherwise it
    // could stand in for one that was not written.
    fs::remove(Path("p.png"));
    const Outcome o = Tur(args);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(o.err, "");
    const DecodedPng png = ReadPng(Path("p.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.texts.at("Ending"), c.ending);
    EXPECT_EQ(png.texts.at("Steps"), c.steps);
  }
}

TEST_F(TurCliTest, APictureThatCannotBeWrittenIsRefusedBeforeTheRun) {
  // The path differs in spelling from the program's but leads to the same file, so comparing the
  // two strings would not be enough to refuse it. The size checked below, one record of 4 bytes,
  // shows that the program was left alone.
  const Outcome over = Tur({"run", Assembled("p", "halt\n"), "--picture", Path("./p.tur")});
  EXPECT_EQ(over.status, kExitUsage);
  EXPECT_THAT(over.err, HasSubstr("the picture would overwrite the program"));
  EXPECT_EQ(fs::file_size(Path("p.tur")), 4u);
  fs::create_directory(Path("taken.png"));
  // A directory that does not exist and a name already taken by a directory. The empty output
  // shows that the run's report was not printed before the refusal.
  for (const std::string& target : {Path("no/such/dir/x.png"), Path("taken.png")}) {
    const Outcome o = Tur({"run", Example("bb4.tur"), "--picture", target});
    EXPECT_EQ(o.status, kExitUsage);
    EXPECT_EQ(o.out, "");
    EXPECT_THAT(o.err, HasSubstr(target + ": cannot"));
  }
  EXPECT_THAT(Tur({"run", Example("bb4.tur"), "--rows", "9"}).err,
              HasSubstr("--rows goes with --picture"));
  // The nearest values outside the range on both sides, and one that is no number.
  for (const char* rows : {"1", "20001", "x"}) {
    const Outcome o = Tur({"run", Example("bb4.tur"), "--picture", Path("a.png"), "--rows", rows});
    EXPECT_EQ(o.status, kExitUsage);
    EXPECT_THAT(o.err, HasSubstr("--rows needs a number from 2 to 20000"));
  }
}

// An output name may be as long as the system allows: the save's temporary file beside it must
// not be longer.
TEST_F(TurCliTest, WritesOutputsWhoseNamesAreAsLongAsTheSystemAllows) {
  const std::string source = Assembled("p", "halt\n");
  for (const std::size_t length : {247u, 248u, 255u}) {
    SCOPED_TRACE(length);
    // The length is that of the whole file name, so the four characters of the extension are taken
    // off the filler.
    const std::string program = Path(std::string(length - 4, 'a') + ".tur");
    const Outcome assembled = Tur({"asm", Path("p.txt"), "-o", program});
    EXPECT_EQ(assembled.status, kExitOk) << assembled.err;
    EXPECT_EQ(ReadBytes(program), ReadBytes(source));
    const std::string picture = Path(std::string(length - 4, 'b') + ".png");
    const Outcome drawn = Tur({"run", source, "--picture", picture});
    EXPECT_EQ(drawn.status, kExitOk) << drawn.err;
    EXPECT_TRUE(fs::exists(picture));
  }
}

// The same graph from the program file and its source, the source's labels naming its nodes.
TEST_F(TurCliTest, DotPrintsTheGraphOfAProgramFileOrATextSource) {
  const LoadedProgram l = AssembledProgram(ReadBytes(Example("binc.txt")));
  // If the example had no labels, the graphs from the program file and from the source would be
  // the same and the comparison below would prove little.
  ASSERT_FALSE(l.labels.empty());
  for (const char* name : {"binc.tur", "binc.txt"}) {
    SCOPED_TRACE(name);
    const bool source = std::string_view(name).ends_with(".txt");
    for (const bool blocks : {false, true}) {
      std::vector<std::string> args = {"dot", Example(name)};
      if (blocks) args.push_back("--blocks");
      const Outcome o = Tur(args);
      EXPECT_EQ(o.status, kExitOk) << o.err;
      // The expected text comes from ProgramGraph itself, so this checks what the command passes
      // to it: the program, the blocks option, the file's name without its directory as title, and
      // labels only for a source. The graph's own content is not tested here, apart from the label
      // looked for below.
      EXPECT_EQ(o.out,
                ProgramGraph(l.program, l.count,
                             {blocks, name, source ? l.labels : std::vector<SourceLabel>{}}));
      EXPECT_EQ(o.out.find("carry:") != std::string::npos, source);
    }
  }
  WriteBytes(Path("bad.txt"), "halt\njump 3\n");
  const Outcome bad = Tur({"dot", Path("bad.txt")});
  // Errors inside a source give the same status as in asm, while a wrong argument or an unreadable
  // file, as in the cases below, gives kExitUsage.
  EXPECT_EQ(bad.status, kExitNotHalted);
  EXPECT_THAT(bad.err, HasSubstr("bad.txt:2:1: error: unknown word \"jump\""));
  EXPECT_EQ(bad.out, "");
  for (const auto& [args, message] :
       {std::pair<std::vector<std::string>, const char*>{{"dot"}, "dot needs a program"},
        {{"dot", "a", "b"}, "dot takes one program"},
        {{"dot", "a", "--fast"}, "dot has no option --fast"},
        {{"dot", Path("missing.tur")}, "missing.tur: cannot read it: no such file or directory"}}) {
    const Outcome o = Tur(args);
    EXPECT_EQ(o.status, kExitUsage);
    EXPECT_THAT(o.err, HasSubstr(message));
  }
}

}  // namespace
}  // namespace orv::tur
