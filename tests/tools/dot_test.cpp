/*
 * Compares the DOT text that ProgramGraph makes of a tape program with the exact text expected,
 * then has Graphviz draw such graphs where it is installed. Most programs start as source text and
 * are assembled into a LoadedProgram, whose instructions count from 1; those numbers also name the
 * nodes. The exact comparisons pin down nodes, edges, blocks and labels, but cannot tell whether
 * Graphviz accepts the result. The DotAcceptsTest fixture covers that by running the dot command
 * on files in a temporary directory.
 */
#include "tools/tur/dot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/source/test_programs.h"

namespace orv::tur {
namespace {

namespace fs = std::filesystem;

// Symbols that mean something to DOT or to a label, a jump outside the program, a halt and a run
// that goes on past the last instruction.
constexpr std::string_view kAwkward =
    "if \" 3\n"
    "if \\ 5\n"
    "write <\n"
    "write {\n"
    "goto 9\n"
    "halt\n"
    "right\n";

// Holds the start node, which a graph without instructions lacks, so the empty program's test
// spells out its own header.
constexpr std::string_view kHead =
    "digraph program {\n"
    "  node [shape=box, fontname=monospace];\n"
    "  edge [fontname=monospace];\n"
    "  start [shape=point];\n";
// Expected only where control can leave the program. The block test's program stays inside its
// bounds, and its graph has neither node.
constexpr std::string_view kEndNodes =
    "  bad [label=\"bad jump\", shape=octagon, style=filled, fillcolor=\"#EE6677\"];\n"
    "  end [label=\"past the end\", shape=octagon, style=filled, fillcolor=\"#DDCC77\"];\n";

// An if has two edges: the one taken on a match carries the symbol and comes first, the other goes
// unlabelled to the next instruction. Here goto 9 points beyond the 7 instructions and so leads to
// bad, the final right runs on to end, and the halt has a double border and no edge out.
TEST(DotTest, OneNodePerInstruction) {
  const LoadedProgram l = AssembledProgram(kAwkward);
  EXPECT_EQ(ProgramGraph(l.program, l.count), std::string(kHead) +
                                                  "  i1 [label=\"1 if \\\" 3\"];\n"
                                                  "  i2 [label=\"2 if \\\\ 5\"];\n"
                                                  "  i3 [label=\"3 write <\"];\n"
                                                  "  i4 [label=\"4 write {\"];\n"
                                                  "  i5 [label=\"5 goto 9\"];\n"
                                                  "  i6 [label=\"6 halt\", peripheries=2];\n"
                                                  "  i7 [label=\"7 right\"];\n" +
                                                  std::string(kEndNodes) +
                                                  "  start -> i1;\n"
                                                  "  i1 -> i3 [label=\"\\\"\"];\n"
                                                  "  i1 -> i2;\n"
                                                  "  i2 -> i5 [label=\"\\\\\"];\n"
                                                  "  i2 -> i3;\n"
                                                  "  i3 -> i4;\n"
                                                  "  i4 -> i5;\n"
                                                  "  i5 -> bad;\n"
                                                  "  i7 -> end;\n"
                                                  "}\n");
}

TEST(DotTest, BlocksOfMovesAndWritesEndWhereAJumpLands) {
  // 2..4 are straight, but the goto lands on 3; 6 and 7 make one block, with its numbers aligned.
  const LoadedProgram l = AssembledProgram(
      "if a 6\n"
      "write b\n"
      "x: left\n"
      "right\n"
      "goto x\n"
      "write ' '\n"
      "right\n"
      "right\n"
      "right\n"
      "left\n"
      "halt\n");
  GraphOptions options;
  options.blocks = true;
  options.title = "t.tur";
  // A block's node is named after its first instruction, and its edge leaves from its last, so 6
  // to 10 appear as i6 with one edge to i11. The 10 makes that block's numbers two characters
  // wide, hence the space before 6. In DOT, \l ends a left-aligned line; a node of one unlabelled
  // instruction does without it.
  EXPECT_EQ(ProgramGraph(l.program, l.count, options),
            "digraph program {\n"
            "  graph [label=\"t.tur\", labelloc=t, fontname=monospace];\n"
            "  node [shape=box, fontname=monospace];\n"
            "  edge [fontname=monospace];\n"
            "  start [shape=point];\n"
            "  i1 [label=\"1 if a 6\"];\n"
            "  i2 [label=\"2 write b\"];\n"
            "  i3 [label=\"3 left\\l4 right\\l\"];\n"
            "  i5 [label=\"5 goto 3\"];\n"
            "  i6 [label=\" 6 write ' '\\l 7 right\\l 8 right\\l 9 right\\l10 left\\l\"];\n"
            "  i11 [label=\"11 halt\", peripheries=2];\n"
            "  start -> i1;\n"
            "  i1 -> i6 [label=\"a\"];\n"
            "  i1 -> i2;\n"
            "  i2 -> i3;\n"
            "  i3 -> i5;\n"
            "  i5 -> i3;\n"
            "  i6 -> i11;\n"
            "}\n");
}

// A text source's labels name the nodes: each stands above the instruction it names, in a block
// too, and two labels of one instruction both show. A program file, having none, shows numbers.
TEST(DotTest, TheLabelsOfASourceNameTheirNodes) {
  // The lone last: and the back: after it both name instruction 4. The goto lands on 5, which
  // therefore starts a new block, while nothing jumps to inner:, so 6 stays in the block with 5
  // and its label stands between the two.
  const AsmResult r = Assemble(
      "end: if ' ' last\n"
      "right\n"
      "goto end\n"
      "last:\n"
      "back: left\n"
      "loop: write 0\n"
      "inner: right\n"
      "goto loop\n");
  // Stops the test here if the source has errors, since the searches below would mean nothing
  // without its program.
  ASSERT_TRUE(r.ok());
  LoadedProgram l;
  // The increment comes before the store, so slot 0 stays unused and the first instruction is
  // number 1.
  for (const Instruction& ins : r.program) l.program[++l.count] = ins;
  GraphOptions options;
  options.blocks = true;
  options.labels = r.labels;
  const std::string dot = ProgramGraph(l.program, l.count, options);
  EXPECT_NE(dot.find("  i1 [label=\"end:\\l1 if ' ' 4\\l\"];\n"), std::string::npos) << dot;
  EXPECT_NE(dot.find("  i2 [label=\"2 right\"];\n"), std::string::npos) << dot;
  EXPECT_NE(dot.find("  i4 [label=\"last:\\lback:\\l4 left\\l\"];\n"), std::string::npos) << dot;
  EXPECT_NE(dot.find("  i5 [label=\"loop:\\l5 write 0\\linner:\\l6 right\\l\"];\n"),
            std::string::npos)
      << dot;
  // With the labels gone, instruction 1 returns to a plain one-line label even though blocks are
  // still on.
  options.labels.clear();
  EXPECT_NE(ProgramGraph(l.program, l.count, options).find("  i1 [label=\"1 if ' ' 4\"];\n"),
            std::string::npos);
}

// With no instruction to point at, the start node and its edge are left out as well.
TEST(DotTest, AnEmptyProgramIsAnEmptyGraph) {
  const LoadedProgram l = AssembledProgram("");
  EXPECT_EQ(ProgramGraph(l.program, l.count),
            "digraph program {\n"
            "  node [shape=box, fontname=monospace];\n"
            "  edge [fontname=monospace];\n"
            "}\n");
}

TEST(DotTest, StringsCannotBreakOutOfTheirQuotes) {
  EXPECT_EQ(DotString("plain"), "\"plain\"");
  EXPECT_EQ(DotString("a\"b"), "\"a\\\"b\"");
  // An undoubled backslash at the end would escape the closing quote and let the string run on
  // into the rest of the graph.
  EXPECT_EQ(DotString("ends in \\"), "\"ends in \\\\\"");
  EXPECT_EQ(DotString("\\N\\l"), "\"\\\\N\\\\l\"");  // no label escape survives
  // The newline and the tab each become one space, which keeps the string on a single line.
  EXPECT_EQ(DotString("two\nlines\t"), "\"two lines \"");
  EXPECT_EQ(DotString("ñ→"), "\"ñ→\"");
}

// --- Graphviz reads the graphs ---

bool HaveDot() { return std::system("command -v dot >/dev/null 2>&1") == 0; }

// Gives a test a scratch directory and a check that Graphviz draws a graph; without the dot
// command its tests are skipped rather than failed.
class DotAcceptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDot()) GTEST_SKIP() << "Graphviz (dot) is not installed";
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("tur-dot-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // TearDown runs even after SetUp has skipped, and dir_ is then still empty.
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // Whether `dot -Tsvg` draws the graph without a word of complaint; what it said otherwise.
  ::testing::AssertionResult Draws(const std::string& graph) {
    const fs::path in = dir_ / "graph.dot", out = dir_ / "graph.svg", said = dir_ / "said.txt";
    // The temporary stream closes at the end of this statement, so the whole graph is on disk
    // before dot reads it.
    std::ofstream(in, std::ios::binary) << graph;
    const std::string command =
        "dot -Tsvg '" + in.string() + "' -o '" + out.string() + "' 2>'" + said.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream complaints(said);
    const std::string words{std::istreambuf_iterator<char>(complaints), {}};
    // The exit status alone is not enough, as dot can print a warning and still return 0. The size
    // is asked for last because file_size throws if there is no file, and by then dot has ended
    // quietly with success.
    if (status != 0 || !words.empty() || fs::file_size(out) == 0) {
      return ::testing::AssertionFailure() << "dot said: " << words << "\n" << graph;
    }
    return ::testing::AssertionSuccess();
  }
  fs::path dir_;
};

TEST_F(DotAcceptsTest, EveryExampleInBothForms) {
  int examples = 0;
  for (const auto& entry : fs::directory_iterator(ORV_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    // Names the example in any failure below, which would otherwise show only the same source line
    // for all of them.
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path());
    const LoadedProgram l = AssembledProgram(std::string{std::istreambuf_iterator<char>(in), {}});
    for (const bool blocks : {false, true}) {
      EXPECT_TRUE(Draws(ProgramGraph(l.program, l.count, {blocks, entry.path().filename()})));
    }
    ++examples;
  }
  // Without a lower bound, a directory holding no .txt files would pass with nothing drawn.
  EXPECT_GE(examples, 8);
}

TEST_F(DotAcceptsTest, EverySymbolAndKindATitleAndAwkwardSymbols) {
  // Every code as an if and as a write, and kinds that only a damaged file holds. The ifs jump to
  // the next instruction, so that the graph is a chain that Graphviz lays out at once.
  LoadedProgram l;
  for (int code = 0; code < 256; ++code) {
    l.program[++l.count] = {OpIf, static_cast<uint8_t>(code), static_cast<int16_t>(l.count + 1)};
    l.program[++l.count] = {OpWrite, static_cast<uint8_t>(code), 0};
  }
  l.program[++l.count] = {9, 0, 0};
  // A target below the first instruction, where the goto in kAwkward aims past the last.
  l.program[++l.count] = {OpGoto, 0, -3};
  // The title mixes quotes, backslashes and the braces and bars that DOT's record labels use, and
  // it ends in a backslash, the hardest place to close a string.
  EXPECT_TRUE(Draws(ProgramGraph(l.program, l.count, {false, "\"quoted\\\" {<|>} \\"})));
  EXPECT_TRUE(Draws(ProgramGraph(l.program, l.count, {true, {}})));
  const LoadedProgram awkward = AssembledProgram(kAwkward);
  // The same program as in the exact comparison, now drawn as blocks, so its quote and backslash
  // also pass through Graphviz's own parser as edge labels.
  EXPECT_TRUE(Draws(ProgramGraph(awkward.program, awkward.count, {true, {}})));
}

}  // namespace
}  // namespace orv::tur
