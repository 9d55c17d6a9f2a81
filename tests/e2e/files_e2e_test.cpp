// Files from the menu bar of the real program: load a program file, save it under another name,
// start anew, load the copy back and find the same listing; then "Fin" ends the program with status
// 0 and gives the terminal back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/temp_dir.h"

namespace orv::e2e {
namespace {

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The work area inside the main frame, rows 4 to 19.
std::vector<std::string> Listing(TmuxSession& s) {
  const auto rows = s.Screen();
  return {rows.begin() + 3, rows.begin() + 19};
}

// Empties the file-name field (the cursor starts behind the name) and types `name`.
void ReplaceName(TmuxSession& s, std::size_t oldLength, std::string_view name) {
  for (std::size_t i = 0; i < oldLength; ++i) s.SendKeys({"BSpace"});
  s.Type(name);
  s.SendKeys({"Enter"});
}

const std::string kEmptyRow = "║" + std::string(78, ' ') + "║";

TEST(FilesEndToEnd, SaveNewLoadGivesTheSameListingAndFinEndsWithStatusZero) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  // write 1, right, if " " 5, goto 1, halt
  const std::vector<char> program = {5, '1', 0, 0, 2, 0, 0, 0, 1, ' ',
                                     5, 0,   0, 0, 1, 0, 4, 0, 0, 0};
  std::ofstream(s.dir() + "/prog.tur", std::ios::binary).write(program.data(), program.size());

  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForRow(4, "│Cargar    │"));
  s.SendKeys({"c"});
  ASSERT_TRUE(s.WaitForText("│File Name : decimal"));
  ReplaceName(s, 7, "prog");
  ASSERT_TRUE(s.WaitForRow(8, "║    5 halt")) << s.Row(8);
  const auto loaded = Listing(s);
  EXPECT_EQ(loaded[0], "║    1 write 1" + std::string(65, ' ') + "║");
  EXPECT_EQ(loaded[2], "║    3 if   5" + std::string(66, ' ') + "║");

  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForRow(5, "│Salvar    │"));
  s.SendKeys({"s"});
  ASSERT_TRUE(s.WaitForText("│File Name : prog "));
  ReplaceName(s, 4, "copy");
  ASSERT_TRUE(s.WaitForRow(3, "╔")) << "the pull-down closes after the save";
  EXPECT_EQ(ReadBytes(s.dir() + "/copy.tur"), program);

  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForRow(7, "│Nuevo     │"));
  s.SendKeys({"n"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(4) == kEmptyRow && s.Row(3).rfind("╔", 0) == 0; }))
      << s.Row(4);

  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForRow(4, "│Cargar    │"));
  s.SendKeys({"c"});
  ASSERT_TRUE(s.WaitForText("│File Name : NoName"));
  ReplaceName(s, 6, "copy");
  ASSERT_TRUE(s.WaitUntil([&] { return Listing(s) == loaded; })) << s.Row(4);

  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForRow(10, "│Fin       │"));
  s.SendKeys({"f"});
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.exitStatus(), 0);
  EXPECT_TRUE(s.SttyFlag("echo")) << s.sttyAfter();
  EXPECT_TRUE(s.SttyFlag("icanon")) << s.sttyAfter();
  EXPECT_FALSE(s.alternateScreen());
  EXPECT_TRUE(s.cursorVisible());
}

// A program named on the command line: a text source is assembled and loaded as "Cargar" loads a
// file, under its name and folder; a missing one shows the loader's message over an empty program.
TEST(FilesEndToEnd, ProgramOnTheCommandLineLoadsOrSaysWhy) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  std::filesystem::create_directory(dir / "progs");
  std::ofstream(dir / "progs/count.txt") << "top: write 1\nright\ngoto top\n";
  SessionOptions options;
  options.workDir = dir / "";
  options.args = {"progs/count.txt"};
  {
    TmuxSession s(options);
    ASSERT_TRUE(s.WaitForRow(6, "║    3 goto 1")) << s.Row(6);
    EXPECT_EQ(s.Row(4), "║    1 write 1" + std::string(65, ' ') + "║");
    s.SendKeys({"a"});
    ASSERT_TRUE(s.WaitForRow(4, "│Cargar    │"));
    s.SendKeys({"c"});
    ASSERT_TRUE(s.WaitUntil([&] {
      return s.Row(6).find("Salvar archivo   count") != std::string::npos;
    })) << "assembled, it has no program file yet: "
        << s.Row(6);
    s.SendKeys({"n"});
    ASSERT_TRUE(s.WaitForText("│File Name : count "));
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitUntil([&] { return !s.WaitForText("File Name", 0ms); }));
    s.SendKeys({"t"});
    ASSERT_TRUE(s.WaitForText("Tray.: progs/ "));
  }
  options.args = {"--", "missing"};
  TmuxSession s(options);
  ASSERT_TRUE(s.WaitForText("│no tal archivo,<RETURN> para  continuar"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&] { return !s.WaitForText("no tal archivo", 0ms); }));
  EXPECT_EQ(s.Row(4), kEmptyRow);
  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForRow(4, "│Cargar    │"));
  s.SendKeys({"c"});
  EXPECT_TRUE(s.WaitForText("│File Name : missing "));
}

// The real file layer and start: a source whose name the code page cannot spell loads, under the
// name that was there before; a FIFO is never opened to wait for a writer, but named for what it
// is, and the program answers keys after it.
TEST(FilesEndToEnd, ASourceNamedOutsideTheCodePageLoadsAndAFifoIsSaidToBeOne) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  std::ofstream(dir / "задача.txt") << "write 1\nhalt\n";
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  SessionOptions options;
  options.workDir = dir / "";
  options.args = {"задача.txt"};
  {
    TmuxSession s(options);
    ASSERT_TRUE(s.WaitForRow(5, "║    2 halt")) << s.Row(5);
    EXPECT_EQ(s.Row(4), "║    1 write 1" + std::string(65, ' ') + "║");
    EXPECT_FALSE(s.WaitForText("no tal archivo", 0ms));
  }
  options.args = {"pipe"};
  TmuxSession s(options);
  ASSERT_TRUE(s.WaitForText("│es una tubería,<RETURN> para  continuar"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&] { return !s.WaitForText("tubería", 0ms); }));
  s.SendKeys({"a"});
  EXPECT_TRUE(s.WaitForRow(4, "│Cargar    │"));
}

// A source with errors named on the command line loads as a damaged file does, over an empty
// program, and every error stands on standard error once the program has ended.
TEST(FilesEndToEnd, ASourceWithErrorsOnTheCommandLineSaysFormatoIlegalAndListsItsErrors) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir dir;
  std::ofstream(dir / "bad.txt") << "jump 3\nhalt\nwrite\n";
  SessionOptions options;
  options.workDir = dir / "";
  options.program = "sh";
  options.args = {"-c", "exec '" + OrveltaPath() + "' bad.txt 2>errors"};
  TmuxSession s(options);
  ASSERT_TRUE(s.WaitForText("│formato ilegal,<RETURN> para  continuar"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&] { return !s.WaitForText("formato ilegal", 0ms); }));
  EXPECT_EQ(s.Row(4), kEmptyRow);
  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForRow(10, "│Fin       │"));
  s.SendKeys({"f"});
  ASSERT_TRUE(s.WaitForExit());
  const std::vector<char> errors = ReadBytes(dir / "errors");
  EXPECT_EQ(std::string(errors.begin(), errors.end()),
            "orvelta: bad.txt:1:1: error: unknown word \"jump\" (expected left, right, write, if, "
            "goto or halt)\n"
            "orvelta: bad.txt:3:6: error: missing symbol after \"write\" (a space is written ' ', "
            "a # as '#')\n");
}

// Under a file-size limit smaller than the program (ulimit -f), the save fails as any write
// does: the message, the old file as it was, no temporary file, and the program goes on.
TEST(FilesEndToEnd, ASaveBeyondTheFileSizeLimitSaysSoAndKeepsTheOldFile) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  SessionOptions limited;
  limited.program = "sh";
  limited.args = {"-c", "ulimit -f 4 && exec '" + OrveltaPath() + "'"};
  TmuxSession s(limited);
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  std::vector<char> old;
  for (int i = 0; i < 2000; ++i) old.insert(old.end(), {4, 0, 0, 0});  // 8000 bytes of halts
  std::ofstream(s.dir() + "/decimal.tur", std::ios::binary).write(old.data(), old.size());

  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForRow(4, "│Cargar    │"));
  s.SendKeys({"c"});
  ASSERT_TRUE(s.WaitForText("│File Name : decimal"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRow(4, "║    1 halt")) << s.Row(4);

  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForRow(5, "│Salvar    │"));
  s.SendKeys({"s"});
  ASSERT_TRUE(s.WaitForText("│File Name : decimal"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("Reescribir: decimal"));
  s.Type("s");
  ASSERT_TRUE(s.WaitForText("error escribiendo ,")) << s.Row(14);
  EXPECT_EQ(ReadBytes(s.dir() + "/decimal.tur"), old);
  for (const auto& e : std::filesystem::directory_iterator(s.dir())) {
    EXPECT_EQ(e.path().filename().string().find(".decimal.tur."), std::string::npos)
        << "a temporary file left: " << e.path();
  }
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&] { return !s.WaitForText("error escribiendo ,", 50ms); }));
  EXPECT_FALSE(s.WaitForExit(300ms)) << "the program goes on";
}

}  // namespace
}  // namespace orv::e2e
