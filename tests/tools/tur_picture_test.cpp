// Pictures and graphs as the rest of tur treats every command: a picture of a run that is watched
// on a terminal and stopped with Ctrl-C, a picture on standard output, and tur dot reading a
// program the way every command reads one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/source/test_programs.h"
#include "tests/tools/png_decode.h"
#include "tests/tools/tur_session.h"
#include "tools/tur/dot.h"

namespace orv::tur {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Runs tur inside the test process and checks the pictures and graphs it writes, by decoding them
// or by comparing them with a second run or a direct call. A TurSession holds the input, the
// terminal flags, the clock and the interrupt; calling it with arguments gives back the status and
// both output streams. Pictures and scratch programs go to a TempDir that is removed when its test
// ends, while the sample programs come from kExamples.
const std::string kExamples = ORV_EXAMPLES_DIR;

// Passes a pointer and a length over the caller's bytes, so NULs inside the PNG count as data. A
// temporary such as the result of ReadFile lives until the full expression ends, which covers the
// decoding.
DecodedPng Decoded(std::string_view bytes) {
  return DecodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// Takes the list by value, so the caller's arguments stay as they are and can be extended again
// for the next run.
std::vector<std::string> With(std::vector<std::string> args,
                              std::initializer_list<std::string> more) {
  args.insert(args.end(), more);
  return args;
}

TEST(TurPictures, CtrlCStillDrawsTheRunAsFarAsItWent) {
  TempDir dir("picture-interrupt");
  const std::string swing = dir.Write("swing.txt", "a: right\nleft\ngoto a\n");
  const std::string counter = kExamples + "/decimal.tur";
  for (const std::vector<std::string>& args : StoppableRuns(swing, counter)) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // Answers no three times and yes at the fourth look. It counts down as it is asked, so every
    // run needs a fresh one.
    CountingInterrupt interrupt(3);
    TurSession tur;
    tur.inIsTerminal = true;
    tur.interrupt = &interrupt;
    const Outcome o = tur(With(args, {"--picture", dir / "stopped.png"}));
    EXPECT_EQ(o.status, kExitInterrupted) << o.err;
    EXPECT_EQ(o.err, "");
    // Searches from the end, because a traced run prints much more before its closing line.
    const std::size_t at = o.out.rfind("interrupted, ");
    ASSERT_NE(at, std::string::npos) << o.out;
    // The 13 is the length of "interrupted, ": from "interrupted, 300 steps" this takes "300", up
    // to the next blank.
    const std::string steps = o.out.substr(at + 13, o.out.find(' ', at + 13) - at - 13);

    const DecodedPng stopped = Decoded(ReadFile(dir / "stopped.png"));
    ASSERT_TRUE(stopped.ok);
    EXPECT_EQ(stopped.texts.at("Ending"), "interrupted");
    EXPECT_EQ(stopped.texts.at("Steps"), steps);
    // The same picture as that of the run limited to as many steps.
    const Outcome limited =
        TurSession{}(With(args, {"--max-steps", steps, "--picture", dir / "limited.png"}));
    // A fresh session has no interrupt, so the step limit ends this run, and the status differs
    // although the steps are the same.
    EXPECT_EQ(limited.status, kExitNotHalted) << limited.err;
    const DecodedPng same = Decoded(ReadFile(dir / "limited.png"));
    ASSERT_TRUE(same.ok);
    EXPECT_EQ(same.texts.at("Ending"), "step limit");
    EXPECT_EQ(same.texts.at("Steps"), steps);
    EXPECT_EQ(same.texts.at("Steps per row"), stopped.texts.at("Steps per row"));
    EXPECT_EQ(std::pair(same.width, same.height), std::pair(stopped.width, stopped.height));
    // Compared inside EXPECT_TRUE so that a mismatch does not print every pixel.
    EXPECT_TRUE(same.pixels == stopped.pixels);
  }
}

TEST(TurPictures, AWatchedRunShowsItsProgressAndGivesTheSamePicture) {
  TempDir dir("picture-progress");
  const std::string swing = dir.Write("swing.txt", "a: right\nleft\ngoto a\n");
  TurSession tur;
  // Each reading moves the time on by 200 ms, so progress comes due however fast the machine is.
  // Copies of the clock share one time through its shared_ptr, so it runs on from one call to the
  // next.
  tur.now = SteppingClock{.step = std::chrono::milliseconds(200)};
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"run", swing, "--max-steps", "30000000"},
        std::vector<std::string>{"run", kExamples + "/decimal.tur", "--tape", "000000",
                                 "--detect-loops"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    tur.errIsTerminal = false;
    const Outcome quiet = tur(With(args, {"--picture", dir / "quiet.png"}));
    EXPECT_EQ(quiet.err, "");
    tur.errIsTerminal = true;
    const Outcome shown = tur(With(args, {"--picture", dir / "shown.png"}));
    EXPECT_EQ(shown.status, quiet.status);
    EXPECT_EQ(shown.out, quiet.out);
    // The progress line redraws itself: \r goes back to the line's start and \033[K clears what is
    // left of an older, longer text. The final pair wipes the line, leaving the terminal clean for
    // the result.
    EXPECT_THAT(shown.err, StartsWith("\r"));
    EXPECT_THAT(shown.err, HasSubstr(" steps/s (Ctrl-C stops)\033[K"));
    EXPECT_THAT(shown.err, EndsWith("\r\033[K"));
    const std::string picture = ReadFile(dir / "quiet.png");
    EXPECT_TRUE(Decoded(picture).ok);
    EXPECT_TRUE(ReadFile(dir / "shown.png") == picture);
  }
}

TEST(TurPictures, APictureOnStandardOutputLeavesTheResultOnStandardError) {
  TempDir dir("picture-stdout");
  const std::string bb4 = kExamples + "/bb4.tur";
  const TurSession tur;
  const Outcome plain = tur({"run", bb4, "--picture", dir / "bb4.png"});
  const Outcome piped = tur({"run", bb4, "--picture", "-"});
  EXPECT_EQ(piped.status, kExitOk);
  // With the picture on standard output, the text that plain sent there moves to standard error
  // unchanged.
  EXPECT_EQ(piped.err, plain.out);
  EXPECT_TRUE(piped.out == ReadFile(dir / "bb4.png"));
  EXPECT_EQ(Decoded(piped.out).texts.at("Steps"), "400");

  // A program from standard input, its picture to standard output.
  TurSession fromInput;
  fromInput.input = ReadFile(kExamples + "/bb4.txt");
  const Outcome both = fromInput({"run", "-", "--picture", "-"});
  EXPECT_EQ(both.status, kExitOk) << both.err;
  const DecodedPng png = Decoded(both.out);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.texts.at("Program"), "standard input");
  // Only the pixels can match here: the Program text differs, so the files differ in their bytes.
  EXPECT_TRUE(png.pixels == Decoded(piped.out).pixels);

  // A PNG would only garble a terminal, and a trace would mix with it.
  TurSession terminal;
  terminal.outIsTerminal = true;
  const Outcome refused = terminal({"run", bb4, "--picture", "-"});
  EXPECT_EQ(refused.status, kExitUsage);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "tur: standard output is a terminal: give --picture FILE.png, or send the picture to "
            "a file or a pipe\n");
  // This session's output is not a terminal, so the refusal comes from the trace alone.
  const Outcome traced = tur({"run", bb4, "--trace", "--picture", "-"});
  EXPECT_EQ(traced.status, kExitUsage);
  EXPECT_EQ(traced.out, "");
  EXPECT_THAT(traced.err, HasSubstr("--trace and --picture - both want standard output"));
  EXPECT_THAT(tur({"run", bb4, "--picture="}).err, HasSubstr("--picture needs a file name"));
}

TEST(TurPictures, APictureNeverTakesThePlaceOfItsProgram) {
  TempDir dir("picture-over");
  const std::string program = dir.Write("p.tur", ReadFile(kExamples + "/bb2.tur"));
  fs::create_symlink(program, dir / "link.png");
  // A hard link has no target to resolve: only the identity of the file shows that both names are
  // one.
  fs::create_hard_link(program, dir / "hard.png");
  const TurSession tur;
  for (const std::string& picture : {dir / "link.png", dir / "hard.png"}) {
    SCOPED_TRACE(picture);
    const Outcome o = tur({"run", program, "--picture", picture});
    EXPECT_EQ(o.status, kExitUsage);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "tur: " + picture + ": the picture would overwrite the program\n");
  }
  EXPECT_TRUE(ReadFile(program) == ReadFile(kExamples + "/bb2.tur"));
}

TEST(TurDot, ReadsAProgramAsEveryCommandDoes) {
  TempDir dir("dot");
  const std::string source = ReadFile(kExamples + "/binc.txt");
  const LoadedProgram l = AssembledProgram(source);
  TurSession tur;
  tur.input = source;
  const Outcome piped = tur({"dot", "-"});
  EXPECT_EQ(piped.status, kExitOk) << piped.err;
  // The expected graph is built by a direct call. Its flag is true just for --blocks, and the
  // title is empty for standard input.
  EXPECT_EQ(piped.out, ProgramGraph(l.program, l.count, {false, "", l.labels}));
  EXPECT_EQ(piped.err, "");

  // A source under any name is told by what it holds.
  const Outcome bare = tur({"dot", dir.Write("binc", source), "--blocks"});
  EXPECT_EQ(bare.out, ProgramGraph(l.program, l.count, {true, "binc", l.labels}));
  EXPECT_EQ(bare.err, "");
  const std::string named = dir.Write("binc.tur", source);
  const Outcome misnamed = tur({"dot", named});
  EXPECT_EQ(misnamed.out, ProgramGraph(l.program, l.count, {false, "binc.tur", l.labels}));
  EXPECT_EQ(misnamed.err,
            "tur: " + named + ": holds a text source, not program records; assembled it\n");

  // The title is the file's name, with nothing in it that could reach the terminal that shows it.
  const Outcome titled = tur({"dot", dir.Write("\033]0;owned\007.txt", "halt\n")});
  EXPECT_EQ(titled.status, kExitOk) << titled.err;
  // Two escapings meet: ESC becomes the text \033, and DOT's quoted string then doubles the
  // backslash.
  EXPECT_THAT(titled.out, HasSubstr("label=\"\\\\033]0;owned\\\\007.txt\""));
  EXPECT_THAT(titled.out, Not(HasSubstr("\033")));
  EXPECT_THAT(titled.err, Not(HasSubstr("\033")));

  EXPECT_THAT(tur({"dot", named, "--blocks=yes"}).err, HasSubstr("--blocks takes no value"));
  EXPECT_EQ(tur({"dot", "-", "-"}).status, kExitUsage);
}

}  // namespace
}  // namespace orv::tur
