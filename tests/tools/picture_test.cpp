#include "tools/tur/picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "tests/source/test_programs.h"
#include "tests/tools/png_decode.h"
#include "tools/tur/attended_run.h"
#include "tools/tur/legend.h"
#include "tools/tur/png_writer.h"
#include "tools/tur/source.h"

namespace orv::tur {
namespace {

// A state that says which step it belongs to: the head stands on cell 1 + step mod 1000.
MachineRun StateAt(uint64_t step) {
  MachineRun s;
  s.head = static_cast<int16_t>(1 + step % TapeCapacity);
  return s;
}

struct SamplingCase {
  int maxRows;
  uint64_t steps;
};
void PrintTo(const SamplingCase& c, std::ostream* os) {
  *os << c.maxRows << " rows, " << c.steps << " steps";
}

class SamplingTest : public ::testing::TestWithParam<SamplingCase> {};

TEST_P(SamplingTest, RowsAreEvenlySpacedFromTheFirstStepToTheLast) {
  const auto [maxRows, steps] = GetParam();
  SpaceTime picture(maxRows);
  picture.AddRow(StateAt(0));
  while (picture.NextRowStep() < steps) picture.AddRow(StateAt(picture.NextRowStep()));
  picture.AddLastRow(steps, StateAt(steps));

  const std::vector<TapeRow>& rows = picture.rows();
  ASSERT_LE(rows.size(), static_cast<std::size_t>(maxRows));
  EXPECT_EQ(rows.front().step, 0u);
  EXPECT_EQ(rows.back().step, steps);
  const uint64_t k = picture.stepsPerRow();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i + 1 < rows.size()) {
      EXPECT_EQ(rows[i].step, i * k) << i;
    }
    EXPECT_EQ(rows[i].head, StateAt(rows[i].step).head) << "row " << i << " is not its step's";
  }
  // The rows are never fewer than half of what fits, so the picture stays as sharp as it can.
  if (steps + 1 >= static_cast<uint64_t>(maxRows)) {
    EXPECT_GE(rows.size(), static_cast<std::size_t>(maxRows + 1) / 2);
  } else {
    EXPECT_EQ(rows.size(), steps + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SamplingTest,
                         ::testing::Values(SamplingCase{2, 0}, SamplingCase{2, 1},
                                           SamplingCase{2, 1000}, SamplingCase{3, 7},
                                           SamplingCase{5, 4}, SamplingCase{5, 5},
                                           SamplingCase{5, 1001}, SamplingCase{8, 8},
                                           SamplingCase{8, 64}, SamplingCase{2000, 1999},
                                           SamplingCase{2000, 123457}),
                         [](const auto& info) {
                           return std::to_string(info.param.maxRows) + "Rows" +
                                  std::to_string(info.param.steps) + "Steps";
                         });

// Counts in binary to the left of cell 500 for ever: the tape changes on almost every step.
const std::string kCounter = BinaryCounter();

// Each row against the run from `start` replayed up to the row's step, and every row but the last
// at its place in the even spacing.
void ExpectEachRowIsTheTapeOfItsStep(const LoadedProgram& l, const SpaceTime& picture,
                                     const MachineRun& start = {}) {
  MachineRun replay = start;
  uint64_t at = 0;
  const std::vector<TapeRow>& rows = picture.rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TapeRow& row = rows[i];
    if (i + 1 < rows.size()) {
      EXPECT_EQ(row.step, i * picture.stepsPerRow()) << "row " << i;
    }
    ASSERT_GE(row.step, at);
    RunOptions upTo;
    upTo.maxSteps = row.step - at;
    RunMachine(l.program, l.count, replay, upTo);
    at = row.step;
    EXPECT_EQ(row.head, replay.head) << "step " << row.step;
    EXPECT_EQ(row.tape, replay.tape) << "step " << row.step;
  }
}

TEST(RunDrawingTest, EachRowIsTheTapeOfItsStep) {
  const LoadedProgram l = AssembledProgram(kCounter);
  for (const uint64_t limit : {uint64_t{0}, uint64_t{1}, uint64_t{9}, uint64_t{5000}}) {
    SCOPED_TRACE(limit);
    SpaceTime picture(7);
    MachineRun state;
    RunOptions options;
    options.maxSteps = limit;
    const RunResult r = RunLooked(l.program, l.count, state, options, &picture, nullptr).result;
    EXPECT_EQ(r.end, RunEnd::kStepLimit);
    EXPECT_EQ(r.steps, limit);
    EXPECT_EQ(picture.rows().back().step, limit);
    for (const TapeRow& row : picture.rows()) {
      MachineRun replay;
      RunOptions upTo;
      upTo.maxSteps = row.step;
      RunMachine(l.program, l.count, replay, upTo);
      EXPECT_EQ(row.head, replay.head) << "step " << row.step;
      EXPECT_EQ(row.tape, replay.tape) << "step " << row.step;
    }
  }
}

// Writes 1 over each 0 to the right, then swings between two cells for ever: the loop's first
// state comes long after the start, and is found well after the end of its first cycle.
constexpr std::string_view kLeadInThenSwing =
    "a: if 0 w\n"
    "   goto s\n"
    "w: write 1\n"
    "   right\n"
    "   goto a\n"
    "s: left\n"
    "   right\n"
    "   goto s\n";

TEST(RunDrawingTest, ALoopIsDrawnFromItsLeadInToTheEndOfItsFirstCycle) {
  const LoadedProgram l = AssembledProgram(kLeadInThenSwing);
  MachineRun start;
  for (int cell = 500; cell < 520; ++cell) start.tape[cell] = '0';
  for (const bool traced : {false, true}) {
    SCOPED_TRACE(traced);
    for (const int rows : {5, 7, 2000}) {
      SCOPED_TRACE(rows);
      SpaceTime picture(rows);
      MachineRun state = start;
      RunOptions options;
      options.detectLoops = true;
      if (traced) options.trace = [](uint64_t, const MachineRun&) {};
      const RunResult r = RunLooked(l.program, l.count, state, options, &picture, nullptr).result;
      ASSERT_EQ(r.end, RunEnd::kLoop);
      const TapeRow& last = picture.rows().back();
      EXPECT_EQ(last.step, r.loopStart + r.loopPeriod);
      EXPECT_EQ(last.head, state.head);
      EXPECT_EQ(last.tape, state.tape);
      ExpectEachRowIsTheTapeOfItsStep(l, picture, start);
      if (rows == 2000) {
        EXPECT_EQ(picture.rows().size(), r.loopStart + r.loopPeriod + 1);
      }
    }
  }
}

// Stops the run at its look after the first `looks`, and remembers when it was asked.
class StoppingLook final : public RunLook {
 public:
  explicit StoppingLook(int looks) : looks_(looks) {}
  bool StopAt(uint64_t steps) override {
    asked.push_back(steps);
    return --looks_ < 0;
  }
  std::vector<uint64_t> asked;

 private:
  int looks_;
};

struct LookCase {
  const char* name;
  bool detectLoops, traced;
};
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class RunLookedTest : public ::testing::TestWithParam<LookCase> {
 protected:
  RunOptions Options() const {
    RunOptions options;
    options.detectLoops = GetParam().detectLoops;
    if (GetParam().traced) options.trace = [](uint64_t, const MachineRun&) {};
    return options;
  }
};

// Ctrl-C in the middle of a run that is being drawn: the picture shows the run as far as it went.
TEST_P(RunLookedTest, AStoppedRunIsDrawnUpToWhereItStopped) {
  const LoadedProgram l = AssembledProgram(kCounter);
  SpaceTime picture(50);
  MachineRun state;
  StoppingLook look(2);
  const AttendedRun run = RunLooked(l.program, l.count, state, Options(), &picture, &look);
  EXPECT_TRUE(run.interrupted);
  ASSERT_EQ(look.asked.size(), 3u);
  EXPECT_EQ(run.result.steps, look.asked.back());
  const TapeRow& last = picture.rows().back();
  EXPECT_EQ(last.step, run.result.steps);
  EXPECT_EQ(last.head, state.head);
  EXPECT_EQ(last.tape, state.tape);
  ExpectEachRowIsTheTapeOfItsStep(l, picture);
  // Where the run stopped is where the same run limited to as many steps ends.
  MachineRun limited;
  RunOptions upTo;
  upTo.maxSteps = run.result.steps;
  RunMachine(l.program, l.count, limited, upTo);
  EXPECT_EQ(state.pc, limited.pc);
  EXPECT_EQ(state.head, limited.head);
  EXPECT_EQ(state.tape, limited.tape);
}

// The picture of a run that is looked at is the picture of the same run that nobody looks at:
// the looks and the rows share one loop, and neither moves the other.
TEST_P(RunLookedTest, LookingAtARunChangesNeitherItNorItsPicture) {
  const LoadedProgram l = AssembledProgram(kCounter);
  RunOptions options = Options();
  options.maxSteps = GetParam().traced ? 100000 : 9000000;
  SpaceTime alone(100), looked(100);
  MachineRun a, b;
  StoppingLook never(INT32_MAX);
  const RunResult r = RunLooked(l.program, l.count, a, options, &alone, nullptr).result;
  const AttendedRun run = RunLooked(l.program, l.count, b, options, &looked, &never);
  EXPECT_FALSE(run.interrupted);
  EXPECT_GE(never.asked.size(), 2u);
  EXPECT_EQ(run.result.end, r.end);
  EXPECT_EQ(run.result.steps, r.steps);
  EXPECT_EQ(b.tape, a.tape);
  ASSERT_EQ(looked.rows().size(), alone.rows().size());
  EXPECT_EQ(looked.stepsPerRow(), alone.stepsPerRow());
  for (std::size_t i = 0; i < alone.rows().size(); ++i) {
    EXPECT_EQ(looked.rows()[i].step, alone.rows()[i].step) << i;
    EXPECT_EQ(looked.rows()[i].head, alone.rows()[i].head) << i;
    EXPECT_EQ(looked.rows()[i].tape, alone.rows()[i].tape) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RunLookedTest,
                         ::testing::Values(LookCase{"Plain", false, false},
                                           LookCase{"DetectingLoops", true, false},
                                           LookCase{"Traced", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
  const char* name;
  const char* source;
  bool detectLoops;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RunDrawingEndTest : public ::testing::TestWithParam<EndCase> {};

// Drawing changes nothing about the run: its end, its steps and the state it leaves.
TEST_P(RunDrawingEndTest, EndsAsTheRunWithoutAPicture) {
  const EndCase& c = GetParam();
  const LoadedProgram l = AssembledProgram(c.source);
  RunOptions options;
  options.maxSteps = 100000;
  options.detectLoops = c.detectLoops;
  MachineRun plain;
  plain.head = 3;
  MachineRun drawn = plain;
  SpaceTime picture(4);
  const RunResult expected = RunMachine(l.program, l.count, plain, options);
  const RunResult r = RunLooked(l.program, l.count, drawn, options, &picture, nullptr).result;
  EXPECT_EQ(r.end, expected.end);
  EXPECT_EQ(r.steps, expected.steps);
  EXPECT_EQ(r.faulty, expected.faulty);
  EXPECT_EQ(r.loopStart, expected.loopStart);
  EXPECT_EQ(drawn.pc, plain.pc);
  EXPECT_EQ(drawn.head, plain.head);
  EXPECT_EQ(drawn.tape, plain.tape);
  ASSERT_FALSE(picture.rows().empty());
  EXPECT_EQ(picture.rows().front().step, 0u);
  // The picture ends with the tape the run reached, however it ended; a loop with the end of its
  // first cycle, which is the state the run reports.
  const TapeRow& last = picture.rows().back();
  EXPECT_EQ(last.step, r.end == RunEnd::kLoop ? r.loopStart + r.loopPeriod : r.steps);
  EXPECT_EQ(last.tape, plain.tape);
  EXPECT_EQ(last.head, plain.head);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunDrawingEndTest,
    ::testing::Values(EndCase{"Halt", "write 1\nright\nwrite 1\nhalt\n", false},
                      EndCase{"OffTheTape", "w: write 1\nleft\ngoto w\n", false},
                      EndCase{"PastTheEnd", "write 1\nright\nright\nright\n", false},
                      EndCase{"PastTheEndAtARowsStep", "right\n", false},
                      EndCase{"StepLimit", "r: right\nleft\ngoto r\n", false},
                      EndCase{"BadJump", "goto 7\n", false}, EndCase{"Empty", "", false},
                      EndCase{"Loop", "write 1\nr: right\nleft\ngoto r\n", true},
                      EndCase{"HaltWhileWatchingForLoops", "right\nright\nhalt\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A pictured run goes in stretches of separate runs, one a row: the count of a break goes on from
// one to the next, so the run stops where the run without a picture does, and the picture ends
// there.
TEST(RunDrawingTest, ABreakStopsThePicturedRunWhereTheRunWithoutOneStops) {
  const LoadedProgram l = AssembledProgram(kCounter);
  for (const uint64_t times : {uint64_t{1}, uint64_t{7}, uint64_t{300}}) {
    RunOptions options;
    options.breakAt = BreakPoint{1, times};
    MachineRun plain;
    const RunResult expected = RunMachine(l.program, l.count, plain, options);
    ASSERT_EQ(expected.end, RunEnd::kBreak) << times;
    for (const int rows : {kMinPictureRows, 5, 64}) {
      SpaceTime picture(rows);
      MachineRun drawn;
      const RunResult r = RunLooked(l.program, l.count, drawn, options, &picture, nullptr).result;
      EXPECT_EQ(r.end, RunEnd::kBreak) << times << " times, " << rows << " rows";
      EXPECT_EQ(r.steps, expected.steps) << times << " times, " << rows << " rows";
      EXPECT_EQ(drawn.pc, plain.pc);
      EXPECT_EQ(drawn.head, plain.head);
      EXPECT_EQ(drawn.tape, plain.tape);
      EXPECT_EQ(picture.rows().back().step, expected.steps);
    }
  }
}

TEST(RunDrawingTest, TracesEveryStepOnceWithItsOwnNumber) {
  const LoadedProgram l = AssembledProgram(kCounter);
  SpaceTime picture(3);
  MachineRun state;
  RunOptions options;
  options.maxSteps = 300;
  uint64_t expected = 1;
  options.trace = [&](uint64_t step, const MachineRun&) { EXPECT_EQ(step, expected++); };
  RunLooked(l.program, l.count, state, options, &picture, nullptr);
  EXPECT_EQ(expected, 301u);
}

// --- The image ---

constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
constexpr Rgb kBlack{0x00, 0x00, 0x00};
constexpr Rgb kOrange{0xE6, 0x9F, 0x00};
constexpr Rgb kSkyBlue{0x56, 0xB4, 0xE9};

Rgb Colour(uint8_t symbol) {
  return PicturePalette()[static_cast<std::size_t>(SymbolColour(symbol))];
}

TEST(PictureColourTest, EachSymbolHasItsOwnFixedColour) {
  EXPECT_EQ(Colour(' '), kWhite);
  EXPECT_EQ(Colour('1'), kOrange);
  EXPECT_EQ(Colour('0'), kSkyBlue);
  EXPECT_EQ(PicturePalette()[kHeadColour], kBlack);
  // Within each example, every symbol has a colour of its own.
  for (const auto& entry : std::filesystem::directory_iterator(ORV_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    const std::string source{std::istreambuf_iterator<char>(in), {}};
    const LoadedProgram l = AssembledProgram(source);
    std::map<int, uint8_t> owner;
    for (int16_t i = 1; i <= l.count; ++i) {
      const Instruction& ins = l.program[i];
      if (ins.op != OpIf && ins.op != OpWrite) continue;
      const auto [at, fresh] = owner.emplace(SymbolColour(ins.symbol), ins.symbol);
      EXPECT_TRUE(fresh || at->second == ins.symbol)
          << entry.path().filename() << ": " << ins.symbol << " looks like " << at->second;
    }
  }
  // No symbol looks like the blank or the head, and no two colours are alike.
  std::set<std::tuple<int, int, int>> colours;
  for (const Rgb& c : PicturePalette()) EXPECT_TRUE(colours.insert({c.r, c.g, c.b}).second);
  for (int code = 0; code < 256; ++code) {
    if (code == ' ') continue;
    EXPECT_GE(SymbolColour(static_cast<uint8_t>(code)), 2) << code;
  }
}

// The picture of a short run, as its PNG file reads back, against the same drawn by hand: each cell
// three pixels wide and each row one tall, '.' the blank, '1' and '0' their colours, 'H' the head.
TEST(PictureTest, ASmallRunPixelByPixel) {
  const LoadedProgram l = AssembledProgram("write 1\nright\nwrite 0\nhalt\n");
  SpaceTime picture;
  MachineRun state;
  RunLooked(l.program, l.count, state, {}, &picture, nullptr);
  const Picture p = DrawSpaceTime(picture, {3, 1});
  EXPECT_EQ(p.firstCell, 498);
  EXPECT_EQ(p.lastCell, 503);

  const std::vector<std::string> expected = {
      // cell 498 499  500  501  502  503
      "...   ...  .H.  ...  ...  ...",  // the blank tape, before step 1
      "...   ...  1H1  ...  ...  ...",  // write 1
      "...   ...  111  .H.  ...  ...",  // right
      "...   ...  111  0H0  ...  ...",  // write 0
      "...   ...  111  0H0  ...  ...",  // halt: the final tape
  };
  const DecodedPng png = DecodePng(EncodePng(p, PicturePalette(), {}));
  ASSERT_TRUE(png.ok);
  ASSERT_EQ(png.height, static_cast<int>(expected.size()));
  ASSERT_EQ(png.width, 18);
  for (int y = 0; y < png.height; ++y) {
    int x = 0;
    for (const char c : expected[static_cast<std::size_t>(y)]) {
      if (c == ' ') continue;
      const Rgb want = c == '.' ? kWhite : c == 'H' ? kBlack : c == '1' ? kOrange : kSkyBlue;
      EXPECT_EQ(png.At(x, y), want) << "pixel " << x << ", row " << y;
      ++x;
    }
  }
}

TEST(PictureTest, SmallPicturesAreEnlargedAndTheHeadMarksTheWholeOfANarrowCell) {
  SpaceTime picture;
  MachineRun s;
  s.tape[500] = '1';
  picture.AddRow(s);
  picture.AddLastRow(1, s);
  // Five columns and two rows: 400 / 5 is more than the widest cell.
  Picture p = DrawSpaceTime(picture);
  EXPECT_EQ(p.cellWidth, 16);
  EXPECT_EQ(p.rowHeight, 16);
  EXPECT_EQ(p.width, 5 * 16);
  EXPECT_EQ(p.height, 2 * 16);
  const auto at = [&](int x, int y) { return p.pixels[static_cast<std::size_t>(y * p.width + x)]; };
  EXPECT_EQ(at(2 * 16 + 4, 20), SymbolColour('1'));  // the head's cell, left of the stripe
  EXPECT_EQ(at(2 * 16 + 5, 20), kHeadColour);
  EXPECT_EQ(at(2 * 16 + 10, 20), kHeadColour);
  EXPECT_EQ(at(2 * 16 + 11, 20), SymbolColour('1'));

  for (const int width : {1, 2}) {
    p = DrawSpaceTime(picture, {width, 1});
    for (int x = 0; x < width; ++x) EXPECT_EQ(at(2 * width + x, 0), kHeadColour) << width;
  }
}

// A run of 2000 rows over 300 cells is drawn half as wide as it is tall: cells of three pixels,
// not one; over the whole tape it keeps one pixel a cell.
TEST(PictureTest, ATallNarrowRunIsDrawnWider) {
  for (const auto& [lastSymbol, cellWidth] : {std::pair{646, 3}, std::pair{1000, 1}}) {
    SpaceTime picture;
    MachineRun s;
    s.tape[349] = '1';
    s.tape[lastSymbol] = '1';
    while (picture.rows().size() < 1999) picture.AddRow(s);
    picture.AddLastRow(picture.NextRowStep(), s);
    const Picture p = DrawSpaceTime(picture);
    EXPECT_EQ(p.rowHeight, 1);
    EXPECT_EQ(p.cellWidth, cellWidth) << p.lastCell - p.firstCell + 1 << " columns";
    if (lastSymbol < 1000) {
      // Within a cell's worth for each column of half the height.
      EXPECT_GT(p.width, p.height / 2 - (p.lastCell - p.firstCell + 1));
      EXPECT_LE(p.width, p.height / 2);
    }
  }
}

TEST(PictureTest, TheColumnsSpanWhatAnyRowShowsAndStopAtTheTapesEnds) {
  SpaceTime picture;
  MachineRun s;
  s.head = 2;
  picture.AddRow(s);
  s.tape[1000] = 'x';
  s.head = 990;
  picture.AddLastRow(5, s);
  const Picture p = DrawSpaceTime(picture, {1, 1});
  EXPECT_EQ(p.firstCell, 1);
  EXPECT_EQ(p.lastCell, 1000);
  EXPECT_EQ(p.width, 1000);
}

// The legend below the diagram: the diagram's pixels as they were, then a strip on white with a
// swatch of every colour the picture shows and the words in black; a picture too narrow for the
// words is widened with blank.
TEST(PictureTest, TheLegendNamesEveryColourBelowTheDiagram) {
  SpaceTime picture;
  MachineRun s;
  s.tape[500] = '1';
  s.tape[501] = static_cast<uint8_t>(0x9B);
  picture.AddRow(s);
  picture.AddLastRow(1, s);
  const Picture diagram = DrawSpaceTime(picture, {2, 1});
  Picture p = diagram;
  AddLegend(p, 4);
  ASSERT_GT(p.height, diagram.height);
  EXPECT_GT(p.width, diagram.width) << "\"1 cell = 2 px, cells 498..503\" is wider than 12 pixels";
  const auto at = [&](int x, int y) { return p.pixels[static_cast<std::size_t>(y * p.width + x)]; };
  for (int y = 0; y < diagram.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const uint8_t want = x < diagram.width
                               ? diagram.pixels[static_cast<std::size_t>(y * diagram.width + x)]
                               : static_cast<uint8_t>(kBlankColour);
      ASSERT_EQ(at(x, y), want) << x << ", " << y;
    }
  }
  std::set<int> strip;
  for (int y = diagram.height; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) strip.insert(at(x, y));
  EXPECT_EQ(strip,
            (std::set<int>{kBlankColour, kHeadColour, SymbolColour('1'), SymbolColour(0x9B)}));
}

TEST(PictureTest, ThePngCarriesItsTexts) {
  SpaceTime picture;
  picture.AddRow(MachineRun{});
  const std::vector<PngText> texts = {{"Steps per row", "4"},
                                      {"Ending", "no hay instrucción HALT,"}};
  const DecodedPng png = DecodePng(EncodePng(DrawSpaceTime(picture), PicturePalette(), texts));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.texts.at("Steps per row"), "4");
  EXPECT_EQ(png.texts.at("Ending"), "no hay instrucción HALT,");
}

}  // namespace
}  // namespace orv::tur
