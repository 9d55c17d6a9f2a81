// The ways out the program does not choose, in a real terminal: a hang-up or an order to end leaves
// the unsaved program in a rescue file, and a flood of keys leaves no more than the keyboard
// buffer's worth waiting. (The terminal given back on every signal: terminal_e2e_test.cpp.)
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"
#include "files/store/posix_file_system.h"
#include "files/store/program_file.h"
#include "support/temp_dir.h"

namespace orv::e2e {
namespace {

class EndingsEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }
};

void ExpectTerminalGivenBack(TmuxSession& s) {
  EXPECT_TRUE(s.SttyFlag("echo")) << s.sttyAfter();
  EXPECT_TRUE(s.SttyFlag("icanon")) << s.sttyAfter();
  EXPECT_FALSE(s.alternateScreen());
  EXPECT_TRUE(s.cursorVisible());
}

// The slot of instruction i on the first page, with its marker.
std::string Slot(TmuxSession& s, int i) { return s.Cells(2, i + 3, 15); }

// Types halt, write 1 into an empty program and leaves the editor: a program never saved.
void TypeAProgram(TmuxSession& s) {
  s.Type("e");
  ASSERT_TRUE(s.WaitUntil([&] { return Slot(s, 1) == "    1          "; }));
  s.Type("h");
  ASSERT_TRUE(s.WaitUntil([&] { return Slot(s, 1) == "→   1 halt     "; }));
  s.SendKeys({"Down"});
  s.Type("w1");
  ASSERT_TRUE(s.WaitUntil([&] { return Slot(s, 2) == "→   2 write 1  "; }));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitUntil([&] { return Slot(s, 2) == "    2 write 1  "; }));
}

std::vector<std::string> RescueFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find("rescue") != std::string::npos) names.push_back(name);
  }
  return names;
}

TEST_F(EndingsEndToEnd, AnEndNotChosenLeavesTheUnsavedProgramInARescueFileThatLoads) {
  for (int sig : {SIGHUP, SIGTERM, SIGQUIT}) {
    SCOPED_TRACE(sig);
    TmuxSession s;
    ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
    TypeAProgram(s);
    ASSERT_TRUE(s.Signal(sig));
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_EQ(s.exitStatus(), 128 + sig);
    ExpectTerminalGivenBack(s);
    EXPECT_TRUE(s.WaitForText("orvelta: the unsaved program was written to decimal-rescue.tur"))
        << "said once the terminal is back";
    EXPECT_TRUE(
        s.WaitForText("orvelta: to load it, type \"decimal-rescue\" at Cargar's \"File Name :\""));

    PosixFileSystem fs;
    auto program = std::make_unique<ProgramTable>();
    CharSet alphabet;
    int16_t count = -1;
    ASSERT_EQ(ReadProgramFile(fs, s.dir() + "/decimal-rescue.tur", LoadMode::kLoad, 0, *program,
                              alphabet, count),
              LoadOutcome::kLoaded);
    ASSERT_EQ(count, 2);
    EXPECT_EQ((*program)[1].op, OpHalt);
    EXPECT_EQ((*program)[2].op, OpWrite);
    EXPECT_EQ((*program)[2].symbol, '1');
    EXPECT_EQ(RescueFiles(s.dir()), std::vector<std::string>{"decimal-rescue.tur"});
  }
}

// The name the message gives, typed at "Cargar" in the same folder, loads the rescue; with a path,
// the message says to type it at "Trayecto" first.
TEST_F(EndingsEndToEnd, TheRescueLoadsAsTheMessageSaysToTypeIt) {
  SessionOptions wide;
  wide.cols = 160;  // the message's lines unbroken
  TmuxSession s(wide);
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  std::filesystem::create_directory(s.dir() + "/sub");
  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitForRow(9, "│Trayecto  │"));
  s.SendKeys({"t"});
  ASSERT_TRUE(s.WaitForText("│Tray.:"));
  s.Type("sub/");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&] { return !s.WaitForText("│Tray.:", 50ms); }));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForRow(3, "╔"));
  TypeAProgram(s);
  ASSERT_TRUE(s.Signal(SIGTERM));
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_TRUE(s.WaitForText("orvelta: the unsaved program was written to sub/decimal-rescue.tur"));
  EXPECT_TRUE(
      s.WaitForText("orvelta: to load it, type \"sub/\" at Trayecto's \"Tray.:\", then "
                    "\"decimal-rescue\" at Cargar's \"File Name :\""));

  // A new program in the same folder, as the message has it.
  SessionOptions again;
  again.workDir = s.dir();
  TmuxSession t(again);
  ASSERT_TRUE(t.WaitForRow(2, "Archivo"));
  t.SendKeys({"a"});
  ASSERT_TRUE(t.WaitForRow(9, "│Trayecto  │"));
  t.SendKeys({"t"});
  ASSERT_TRUE(t.WaitForText("│Tray.:"));
  t.Type("sub/");
  t.SendKeys({"Enter"});
  ASSERT_TRUE(t.WaitUntil([&] { return !t.WaitForText("│Tray.:", 50ms); }));
  t.SendKeys({"c"});
  ASSERT_TRUE(t.WaitForText("│File Name : decimal"));
  for (int i = 0; i < 7; ++i) t.SendKeys({"BSpace"});
  t.Type("decimal-rescue");
  t.SendKeys({"Enter"});
  EXPECT_TRUE(t.WaitUntil([&] { return Slot(t, 2) == "    2 write 1  "; })) << Slot(t, 2);
  EXPECT_EQ(Slot(t, 1), "    1 halt     ");
}

// An order to end that comes a moment after the save is confirmed finds the save anywhere in its
// steps, or not yet begun: whichever, no temporary is left, the file is wholly old or wholly new,
// and the program goes to a rescue file, with the word on standard error, exactly when the file
// does not hold it.
TEST_F(EndingsEndToEnd, AnEndInTheMiddleOfASaveLeavesTheProgramInTheFileOrInARescue) {
  std::string source;
  for (int i = 0; i < ProgramCapacity; ++i) source += "halt\n";
  std::vector<char> newBytes;
  for (int i = 0; i < ProgramCapacity; ++i) newBytes.insert(newBytes.end(), {OpHalt, 0, 0, 0});
  const std::vector<char> oldBytes = {OpWrite, '1', 0, 0};
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (std::chrono::microseconds delay = 0us; delay <= 8ms; delay += 500us) {
    SCOPED_TRACE(testing::Message() << "the order " << delay.count() << " µs after the answer");
    test::TempDir dir;
    std::ofstream(dir / "big.txt") << source;
    std::ofstream(dir / "big.tur", std::ios::binary).write(oldBytes.data(), oldBytes.size());
    SessionOptions options;
    options.workDir = dir / "";
    options.args = {"big.txt"};
    TmuxSession s(options);
    ASSERT_TRUE(s.WaitForRow(4, "║    1 halt")) << s.Row(4);
    s.SendKeys({"a"});
    ASSERT_TRUE(s.WaitForRow(5, "│Salvar    │"));
    s.SendKeys({"s"});
    ASSERT_TRUE(s.WaitForText("│File Name : big"));
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitForText("Reescribir: big"));
    // The order goes out while the answer is on its way, to land before, in or after the save.
    const int pid = s.ProgramPid();
    ASSERT_GT(pid, 0);
    std::thread end([&] {
      std::this_thread::sleep_for(delay);
      EXPECT_EQ(::kill(pid, SIGTERM), 0);
    });
    s.Type("s");
    end.join();
    ASSERT_TRUE(s.WaitForExit());

    const std::vector<char> file = read(dir / "big.tur");
    const bool saved = file == newBytes;
    EXPECT_TRUE(saved || file == oldBytes) << "a file of " << file.size() << " bytes";
    std::vector<std::string> expected = {"big.tur", "big.txt"};
    if (!saved) expected.insert(expected.begin(), "big-rescue.tur");
    std::vector<std::string> names;  // the program's; the harness keeps its own there too
    for (const std::string& name : dir.Names()) {
      if (name.starts_with("big") || name.starts_with(".big")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected) << "no temporary left; a rescue only for a program not in the file";
    if (!saved) {
      EXPECT_EQ(read(dir / "big-rescue.tur"), newBytes);
    }
    EXPECT_EQ(s.WaitForText("orvelta: the unsaved program was written to big-rescue.tur",
                            saved ? 300ms : kDefaultTimeout),
              !saved);
  }
}

// Under nohup no hang-up signal comes: the program finds its terminal gone when it reads, and
// rescues the program all the same.
TEST_F(EndingsEndToEnd, ATerminalGoneWhileItsHangUpIsIgnoredStillLeavesTheRescue) {
  std::string dir = (std::filesystem::temp_directory_path() / "orvelta-e2e-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  {
    SessionOptions nohup;
    nohup.program = "sh";
    nohup.args = {"-c", "trap '' HUP; exec '" + OrveltaPath() + "'"};
    nohup.workDir = dir;
    TmuxSession s(nohup);
    ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
    TypeAProgram(s);
  }  // the server goes, and the terminal with it
  const auto until = std::chrono::steady_clock::now() + kDefaultTimeout;
  while (RescueFiles(dir).empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(RescueFiles(dir), std::vector<std::string>{"decimal-rescue.tur"});
  std::filesystem::remove_all(dir);
}

// Whether a process has ended (a zombie no parent reaps counts as ended).
bool Gone(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return true;
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

// Closing the terminal: the kernel's hang-up comes while the program itself may be finding its
// terminal gone. One rescue is written, whole, however the two meet.
TEST_F(EndingsEndToEnd, AClosedTerminalLeavesOneWholeRescueFile) {
  for (int round = 1; round <= 4; ++round) {
    SCOPED_TRACE(round);
    std::string dir = (std::filesystem::temp_directory_path() / "orvelta-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    int pid = 0;
    {
      SessionOptions options;
      options.workDir = dir;
      TmuxSession s(options);
      ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
      TypeAProgram(s);
      pid = s.ProgramPid();
      ASSERT_NE(pid, 0);
    }  // the server goes, and the terminal with it
    const auto until = std::chrono::steady_clock::now() + kDefaultTimeout;
    while (!Gone(pid) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(Gone(pid));
    EXPECT_EQ(RescueFiles(dir), std::vector<std::string>{"decimal-rescue.tur"});
    EXPECT_EQ(std::filesystem::file_size(dir + "/decimal-rescue.tur"), 8u) << "the whole program";
    std::filesystem::remove_all(dir);
  }
}

TEST_F(EndingsEndToEnd, NothingUnsavedNothingWritten) {
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  ASSERT_TRUE(s.Signal(SIGHUP));
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.exitStatus(), 128 + SIGHUP);
  EXPECT_TRUE(RescueFiles(s.dir()).empty());
  EXPECT_FALSE(s.WaitForText("orvelta:", std::chrono::milliseconds(300)));
}

// A program emptied in the editor is unsaved, but there is nothing in it to lose: no empty file.
TEST_F(EndingsEndToEnd, AnEmptiedProgramLeavesNoRescueFile) {
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  s.Type("e");
  ASSERT_TRUE(s.WaitUntil([&] { return Slot(s, 1) == "    1          "; }));
  s.Type("h");
  ASSERT_TRUE(s.WaitUntil([&] { return Slot(s, 1) == "→   1 halt     "; }));
  s.SendKeys({"DC"});
  ASSERT_TRUE(s.WaitUntil([&] { return Slot(s, 1).substr(4) == std::string(11, ' '); }))
      << Slot(s, 1);
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  ASSERT_TRUE(s.Signal(SIGHUP));
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.exitStatus(), 128 + SIGHUP);
  EXPECT_TRUE(RescueFiles(s.dir()).empty());
  EXPECT_FALSE(s.WaitForText("orvelta:", std::chrono::milliseconds(300)));
}

// A paste of 1000 keys the editor refuses: before, each beeped for 400 ms in turn (some seven
// minutes) and Esc waited behind them all; now only 15 wait, and the editor answers Esc within
// seconds.
TEST_F(EndingsEndToEnd, EscAfterAPasteOfRefusedKeysIsReadBehindFifteenOfThem) {
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  TypeAProgram(s);
  s.Type("e");  // back on the last instruction
  ASSERT_TRUE(s.WaitUntil([&] { return Slot(s, 2) == "→   2 write 1  "; }));
  ASSERT_EQ(s.Format("#{window_bell_flag}"), "0");
  s.Type(std::string(1000, 'x'));
  // The editor is beeping at the first of them: the paste is in.
  ASSERT_TRUE(s.WaitUntil([&] { return s.Format("#{window_bell_flag}") == "1"; }));
  // As on the PC, an Esc typed while the paste still fills the buffer is lost with the rest of
  // it; the 15 keys that wait are refused in some 6 s, and an Esc typed then is read at once.
  const auto left = [&] { return Slot(s, 2) == "    2 write 1  "; };
  s.SendKeys({"Escape"});
  if (!s.WaitUntil(left, 8s)) {
    s.SendKeys({"Escape"});
    EXPECT_TRUE(s.WaitUntil(left, 10s)) << "the editor is left";
  }
}

// The same at the top speed, where the run never pauses and only polls: before, 100 000 pasted keys
// were read one a turn ahead of the Esc behind them, half a minute of them.
TEST_F(EndingsEndToEnd, EscAfterAPasteDuringARunAtTheTopSpeedEndsTheRunWithinSeconds) {
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  s.Type("o");
  ASSERT_TRUE(s.WaitForText("│Velocidad  │"));
  s.Type("v");
  ASSERT_TRUE(s.WaitForText("4"));
  s.Type("4");
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(4).find("Velocidad") == std::string::npos; }));
  s.Type("e");
  ASSERT_TRUE(s.WaitUntil([&] { return Slot(s, 1) == "    1          "; }));
  s.Type("g1");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&] { return Slot(s, 1) == "→   1 goto 1   "; }));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitUntil([&] { return Slot(s, 1) == "    1 goto 1   "; }));
  s.Type("c");
  const auto running = [&] { return Slot(s, 1) == "►   1 goto 1   "; };
  ASSERT_TRUE(s.WaitUntil(running)) << Slot(s, 1);
  for (int i = 0; i < 25; ++i) s.Type(std::string(4000, 'x'));  // as much as tmux takes at once
  // An Esc that comes while the paste still fills the buffer is lost with the rest of it, as on
  // the PC; one typed after it is read at once.
  s.SendKeys({"Escape"});
  if (!s.WaitUntil([&] { return !running(); }, 3s)) {
    s.SendKeys({"Escape"});
    EXPECT_TRUE(s.WaitUntil([&] { return !running(); }, 5s)) << "the run ends";
  }
}

}  // namespace
}  // namespace orv::e2e
