// `tur run --picture` and `tur dot` as a user runs them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/store/posix_file_system.h"
#include "tests/tools/png_decode.h"
#include "tests/tools/test_programs.h"
#include "tools/tur/dot.h"
#include "tools/tur/tur_cli.h"

namespace orv::tur {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs tur through TurMain with the real file system and string streams, then checks the exit
// status, the two texts and the files left behind. Tur makes one such call and returns this
// struct; the fixture gives each test an empty directory for its sources and pictures and removes
// it afterwards. Pictures are read back with ReadPng and held against the documented size, the
// texts stored in the PNG and, row by row, the colours of the tape.
struct Outcome {
  int status;
  std::string out, err;
};

// Nothing is shared between two calls except the files on disk, so a test that runs asm and then
// run passes the program on through its directory.
Outcome Tur(const std::vector<std::string>& args) {
  PosixFileSystem files;
  std::ostringstream out, err;
  const int status = TurMain(args, out, err, files);
  return {status, out.str(), err.str()};
}

std::string Example(const std::string& name) { return std::string(ORV_EXAMPLES_DIR) + "/" + name; }

std::string ReadText(const fs::path& p) {
  // Binary mode keeps the bytes of a PNG as they are. A file that cannot be opened gives an empty
  // string and no error, so callers check the decoded picture's ok before they use it.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

DecodedPng ReadPng(const fs::path& p) {
  // These bytes are gone when the function returns, so the decoded picture must have its own copy
  // of what it keeps.
  const std::string bytes = ReadText(p);
  return DecodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// The documented size: a cell 400 / columns pixels wide, from 1 to 16; a row 400 / rows pixels
// tall, from 1 to the cell's width.
std::pair<int, int> DocumentedSize(int columns, int rows) {
  // Whole-number division, so both counts must be at least 1. For 18 columns and 401 rows: 400 /
  // 18 = 22 is cut to 16, 400 / 401 = 0 is raised to 1, and the picture is 288 by 401.
  const int cell = std::clamp(400 / columns, 1, 16);
  const int row = std::clamp(400 / rows, 1, cell);
  return {columns * cell, rows * row};
}

class TurPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // directories.
    dir_ = fs::temp_directory_path() /
           ("tur-pictures-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run that ended without TearDown may have left under the same name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Source(const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is handed to tur.
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }
  fs::path dir_;
};

TEST_F(TurPicturesTest, TheBusyBeaversRunAsAPictureOfTheDocumentedSize) {
  const Outcome plain = Tur({"run", Example("bb4.tur")});
  const Outcome drawn = Tur({"run", Example("bb4.tur"), "--picture", Path("bb4.png")});
  EXPECT_EQ(drawn.status, kExitOk) << drawn.err;
  // Asking for a picture must not change what the run prints.
  EXPECT_EQ(drawn.out, plain.out);
  EXPECT_EQ(drawn.err, "");

  const DecodedPng png = ReadPng(Path("bb4.png"));
  ASSERT_TRUE(png.ok);
  // 400 steps, so 401 rows; the head reaches cells 490 to 503, and two blank cells either side.
  EXPECT_EQ(std::pair(png.width, png.height), DocumentedSize(18, 401));
  EXPECT_EQ(png.texts.at("Steps"), "400");
  EXPECT_EQ(png.texts.at("Steps per row"), "1");
  EXPECT_EQ(png.texts.at("Ending"), "HALT");
  EXPECT_EQ(png.texts.at("Cells"), "488..505");
  EXPECT_EQ(png.texts.at("Program"), Example("bb4.tur"));
  EXPECT_THAT(png.texts.at("Software"), HasSubstr("tur (Orvelta)"));
}

// The tape of a row as the picture shows it, one character a cell: '.' white, '1' orange, '0' sky
// blue, '?' anything else; read left of the head's stripe, which leaves the cell's first pixel.
std::string RowCells(const DecodedPng& png, int y, int cellWidth) {
  std::string cells;
  // One sample a cell, at its left edge: with 18 cells of 16 pixels, x goes 0, 16, and so on to
  // 272.
  for (int x = 0; x < png.width; x += cellWidth) {
    const Rgb c = png.At(x, y);
    cells += c == Rgb{0xFF, 0xFF, 0xFF}   ? '.'
             : c == Rgb{0xE6, 0x9F, 0x00} ? '1'
             : c == Rgb{0x56, 0xB4, 0xE9} ? '0'
                                          : '?';
  }
  return cells;
}

TEST_F(TurPicturesTest, ALongRunIsSampledToItsRowsFromTheFirstTapeToTheLast) {
  // Every 8 steps would give 51 rows, one more than the 50 allowed; every 16 gives 26.
  const Outcome o = Tur({"run", Example("bb4.tur"), "--picture", Path("bb4.png"), "--rows", "50"});
  ASSERT_EQ(o.status, kExitOk) << o.err;
  const DecodedPng png = ReadPng(Path("bb4.png"));
  ASSERT_TRUE(png.ok);
  // 400 steps in at most 50 rows: every 16 steps, rows 0 to 24 reach step 384, and the last row
  // is the tape after step 400.
  EXPECT_EQ(png.texts.at("Steps per row"), "16");
  // 26 rows of 400 / 26 = 15 pixels and 18 columns of 16: 288 by 390. The size is asserted and not
  // just expected, because the samples below read pixels at positions worked out from it.
  const auto [width, height] = DocumentedSize(18, 26);
  ASSERT_EQ(std::pair(png.width, png.height), std::pair(width, height));
  const int rowHeight = height / 26;
  EXPECT_EQ(RowCells(png, 0, width / 18), "..................");
  EXPECT_EQ(RowCells(png, height - 1, width / 18), "..1.111111111111..");
  // The line at 389 - 15 = 374 lies in the row above, step 384. The two must differ, or the last
  // row could be a repeat of that one instead of the final tape.
  EXPECT_NE(RowCells(png, height - 1 - rowHeight, width / 18),
            RowCells(png, height - 1, width / 18));
}

TEST_F(TurPicturesTest, ARunThatStopsEarlyStillGivesItsPicture) {
  // The step counts can be followed by hand. Off the tape: two rounds of write, left and goto take
  // the head from 3 to 1 in 6 steps, then write and the left that leaves the tape make 8. Loop:
  // write, right, left and goto make 4, and the machine is back where it was after the first. A
  // jump that goes too far is not counted, so that case stays at 0.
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
    std::vector<std::string> args = {"run", Source("p.txt", c.source), "--picture", Path("p.png")};
    // Assembled apart from the run, so that the run starts from a program file. Without -o, asm
    // writes p.tur beside p.txt, which is the path put in its place next.
    ASSERT_EQ(Tur({"asm", args[1]}).status, kExitOk);
    args[1] = Path("p.tur");
    args.insert(args.end(), c.options.begin(), c.options.end());
    // The cases share one picture name, so without this a run that wrote nothing would be judged
    // by the picture of the case before.
    fs::remove(Path("p.png"));
    const Outcome o = Tur(args);
    EXPECT_EQ(o.status, c.status) << o.err;
    // Even a run that ends badly reports it on standard output; standard error is for trouble with
    // the command or its files.
    EXPECT_EQ(o.err, "");
    const DecodedPng png = ReadPng(Path("p.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.texts.at("Ending"), c.ending);
    EXPECT_EQ(png.texts.at("Steps"), c.steps);
  }
}

TEST_F(TurPicturesTest, APictureThatCannotBeWrittenIsRefusedBeforeTheRun) {
  // A directory under the picture's name, so the name exists but cannot be written as a file.
  fs::create_directory(Path("taken.png"));
  for (const std::string& target : {Path("no/such/dir/x.png"), Path("taken.png")}) {
    const Outcome o = Tur({"run", Example("bb4.tur"), "--picture", target});
    EXPECT_EQ(o.status, kExitUsage);
    // The result of a run would be on standard output, so an empty one shows that the target was
    // tried first and no long run is wasted.
    EXPECT_EQ(o.out, "");
    EXPECT_THAT(o.err, HasSubstr(target + ": cannot"));
  }
  EXPECT_THAT(Tur({"run", Example("bb4.tur"), "--rows", "9"}).err,
              HasSubstr("--rows goes with --picture"));
  // The values just outside the range at both ends, and one that is not a number.
  for (const char* rows : {"1", "20001", "x"}) {
    const Outcome o = Tur({"run", Example("bb4.tur"), "--picture", Path("a.png"), "--rows", rows});
    EXPECT_EQ(o.status, kExitUsage);
    EXPECT_THAT(o.err, HasSubstr("--rows needs a number from 2 to 20000"));
  }
}

TEST_F(TurPicturesTest, DotPrintsTheGraphOfAProgramFileOrATextSource) {
  const std::string text = ReadText(Example("binc.txt"));
  // The expected graph comes from the assembled text for both names, so the program file has to
  // give the same graph as its source.
  const LoadedProgram l = AssembledProgram(text);
  for (const char* name : {"binc.tur", "binc.txt"}) {
    SCOPED_TRACE(name);
    for (const bool blocks : {false, true}) {
      std::vector<std::string> args = {"dot", Example(name)};
      if (blocks) args.push_back("--blocks");
      const Outcome o = Tur(args);
      EXPECT_EQ(o.status, kExitOk) << o.err;
      // The title expected is the bare name, though the command was given the whole path.
      EXPECT_EQ(o.out, ProgramGraph(l.program, l.count, {blocks, name}));
    }
  }
  const Outcome bad = Tur({"dot", Source("bad.txt", "halt\njump 3\n")});
  EXPECT_EQ(bad.status, kExitNotHalted);
  EXPECT_THAT(bad.err, HasSubstr("bad.txt:2:1: error: unknown word \"jump\""));
  // No part of a graph may come out when the source has an error, although its first line is
  // valid.
  EXPECT_EQ(bad.out, "");
  for (const auto& [args, message] :
       {std::pair<std::vector<std::string>, const char*>{{"dot"}, "dot needs a program"},
        {{"dot", "a", "b"}, "dot takes one program"},
        {{"dot", "a", "--fast"}, "dot has no option --fast"},
        {{"dot", Path("missing.tur")}, "missing.tur: no tal archivo,"}}) {
    // The files a and b do not exist, yet the messages are about the number of programs and the
    // unknown option: the arguments are checked before a file is opened.
    const Outcome o = Tur(args);
    EXPECT_EQ(o.status, kExitUsage);
    EXPECT_THAT(o.err, HasSubstr(message));
  }
}

}  // namespace
}  // namespace orv::tur
