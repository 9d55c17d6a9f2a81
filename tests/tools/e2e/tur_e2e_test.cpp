// The way a new user works with tur and the simulator together: load the decimal counter of the
// examples under the simulator's default file name and run it; then write a program as text,
// assemble it and run it with tur, and load the same file in the real simulator and run it there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/tmux_session.h"

namespace orv::e2e {
namespace {

namespace fs = std::filesystem;

// Opens the file pull-down, takes "Cargar" and loads `name`, replacing the proposed name of
// `oldLength` characters (or keeping it when `name` is empty).
void Load(TmuxSession& s, std::size_t oldLength, std::string_view name) {
  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForRow(4, "│Cargar    │"));
  s.SendKeys({"c"});
  ASSERT_TRUE(s.WaitForText("│File Name :"));
  if (!name.empty()) {
    for (std::size_t i = 0; i < oldLength; ++i) s.SendKeys({"BSpace"});
    s.Type(name);
  }
  s.SendKeys({"Enter"});
}

// Runs the program from the menu bar and waits for the message that ends the run.
void RunToHalt(TmuxSession& s) {
  s.SendKeys({"c"});
  ASSERT_TRUE(s.WaitForText("HALT,")) << s.Row(12);
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&] {
    for (const std::string& row : s.Screen()) {
      if (row.find("HALT,") != std::string::npos) return false;
    }
    return true;
  }));
}

TEST(TurEndToEnd, WrittenAsTextAssembledRunAndOpenedInTheSimulator) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  const std::string ex = s.dir() + "/ex";
  fs::create_directories(ex);

  // The examples' decimal counter, found under the simulator's default file name once the path
  // names its folder. On a blank tape it counts from 0 to 9.
  fs::copy_file(fs::path(ORV_EXAMPLES_DIR) / "decimal.tur", ex + "/decimal.tur");
  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForRow(9, "│Trayecto  │"));
  s.SendKeys({"t"});
  ASSERT_TRUE(s.WaitForText("│Tray.:"));
  s.Type("ex/");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Screen()[13].find("Tray.:") == std::string::npos; }));
  // An Esc followed at once by a letter would be Alt+letter: wait for the menu to go first.
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(4).find("Cargar") == std::string::npos; }));
  Load(s, 0, "");
  ASSERT_TRUE(s.WaitForRow(4, "║    1 if ")) << s.Row(4);

  s.SendKeys({"o"});
  ASSERT_TRUE(s.WaitForText("│Velocidad  │"));
  s.SendKeys({"v"});
  ASSERT_TRUE(s.WaitForText("│ 4 │"));
  s.SendKeys({"4"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Screen()[8].find("│ 4 │") == std::string::npos; }));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(4).find("Velocidad") == std::string::npos; }));
  RunToHalt(s);
  EXPECT_NE(s.Row(22).find("│9│ │"), std::string::npos) << s.Row(22);

  // A program of one's own: written in an editor, assembled and run with tur, then loaded.
  std::ofstream(ex + "/ones.txt") << "# two 1s side by side\n"
                                     "write 1\n"
                                     "right\n"
                                     "write 1\n"
                                     "halt\n";
  const ProgramResult assembled = RunProgram({TUR_BINARY, "asm", ex + "/ones.txt"});
  ASSERT_EQ(assembled.status, 0) << assembled.err;
  const ProgramResult ran = RunProgram({TUR_BINARY, "run", ex + "/ones.tur"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "HALT, 4 steps, head 501, pc 4\ntape 500..501: 11\n");

  Load(s, 7, "ones");
  ASSERT_TRUE(s.WaitForRow(7, "║    4 halt")) << s.Row(7);
  EXPECT_EQ(s.Row(4).rfind("║    1 write 1 ", 0), 0u) << s.Row(4);
  RunToHalt(s);
  // Cells 500 and 501, in columns 41 and 43: the 9 the counter left is written over.
  EXPECT_NE(s.Row(22).find("│1│1│"), std::string::npos) << s.Row(22);
}

// tur run from its build finds the exercises of the source tree it was built from.
TEST(TurEndToEnd, TheBuildsTurFindsTheSourceTreesExercises) {
  const ProgramResult listed = RunProgram({TUR_BINARY, "exercises"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_THAT(listed.out, ::testing::HasSubstr("\n  unary-addition        Unary addition\n"));
}

// Under a file-size limit smaller than the program (ulimit -f), asm fails as any write does:
// a message and a status, the old output as it was and no temporary file left.
TEST(TurEndToEnd, AnOutputBeyondTheFileSizeLimitFailsAndKeepsTheOldOne) {
  const fs::path dir = fs::temp_directory_path() / ("tur-limit-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string source;
  for (int i = 0; i < 2000; ++i) source += "halt\n";
  std::ofstream(dir / "big.txt") << source;
  std::ofstream(dir / "big.tur") << "old!";
  const ProgramResult limited =
      RunProgram({"sh", "-c", "cd \"$1\" && ulimit -f 4 && exec \"$0\" asm big.txt -o big.tur",
                  TUR_BINARY, dir.string()});
  EXPECT_EQ(limited.status, 2) << limited.err;
  EXPECT_NE(limited.err, "");
  std::ifstream in(dir / "big.tur");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old!");
  for (const auto& e : fs::directory_iterator(dir)) {
    EXPECT_NE(e.path().filename().string()[0], '.') << "a temporary file left: " << e.path();
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orv::e2e
