// The program in a real terminal: the main screen, the menu bar's highlight, a terminal too small
// and then large enough, the terminal given back on every way out, and the conventions of terminal
// programs (Ctrl-L, a suspend from outside, a cursor that cannot be hidden).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/tmux_session.h"

namespace orv::e2e {
namespace {

const std::array<std::string, 3> kTopRows = {
    "═══════════════════════════════════ Orvelta ════════════════════════════════════",
    "Archivo     Editar    Correr   Modificar cinta   Opciones               aYuda   ",
    "╔══════════════════════════════════════════════════════════════════════════════╗",
};

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::array<std::string, 4> kTapeRows = {
    Repeat("─┬", 40),
    Repeat(" │", 40),
    Repeat("─┴", 40),
    std::string(40, ' ') + "▲" + std::string(39, ' '),
};

// Green on black; black on light grey.
bool IsHighlight(const StyledCell& c) { return c.fg == 2 && c.bg == 0; }
bool IsNormal(const StyledCell& c) { return c.fg == 0 && c.bg == 7; }

bool LabelIs(TmuxSession& s, int column, int length, bool (*look)(const StyledCell&)) {
  const auto cells = s.StyledScreen();
  for (int x = column; x < column + length; ++x) {
    if (!look(cells[1][static_cast<std::size_t>(x - 1)])) return false;
  }
  return true;
}

void ExpectMainScreen(TmuxSession& s) {
  const std::vector<std::string> rows = s.Screen();
  ASSERT_EQ(rows.size(), 25u);
  for (int y = 1; y <= 3; ++y)
    EXPECT_EQ(rows[static_cast<std::size_t>(y - 1)], kTopRows[static_cast<std::size_t>(y - 1)])
        << "row " << y;
  for (int y = 21; y <= 24; ++y)
    EXPECT_EQ(rows[static_cast<std::size_t>(y - 1)], kTapeRows[static_cast<std::size_t>(y - 21)])
        << "row " << y;
}

void ExpectTerminalGivenBack(TmuxSession& s) {
  EXPECT_TRUE(s.SttyFlag("echo")) << s.sttyAfter();
  EXPECT_TRUE(s.SttyFlag("icanon")) << s.sttyAfter();
  EXPECT_TRUE(s.SttyFlag("icrnl")) << s.sttyAfter();
  EXPECT_FALSE(s.alternateScreen());
  EXPECT_TRUE(s.cursorVisible());
}

class TerminalEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalEndToEnd, MainScreenMenuBarAndTheTerminalBackAfterSigterm) {
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(1, kTopRows[0])) << s.Row(1);
  ASSERT_TRUE(s.WaitUntil([&] { return LabelIs(s, 1, 7, IsHighlight); }));
  ExpectMainScreen(s);
  EXPECT_TRUE(LabelIs(s, 8, 73, IsNormal));
  EXPECT_TRUE(s.alternateScreen());

  s.SendKeys({"Right"});
  EXPECT_TRUE(s.WaitUntil([&] { return LabelIs(s, 13, 6, IsHighlight); }));
  EXPECT_TRUE(LabelIs(s, 1, 7, IsNormal));

  // A key the menu bar refuses rings the terminal's bell.
  EXPECT_EQ(s.Format("#{window_bell_flag}"), "0");
  s.SendKeys({"x"});
  EXPECT_TRUE(s.WaitUntil([&] { return s.Format("#{window_bell_flag}") == "1"; }));

  ASSERT_TRUE(s.Signal(SIGTERM));
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.exitStatus(), 128 + SIGTERM);
  ExpectTerminalGivenBack(s);
}

// The other ways out that are not the program's own: every signal whose default action ends the
// process gives the terminal back and ends it as the signal does. (Not SIGXFSZ: the program
// ignores it, so a save past the file-size limit fails as a write; files_e2e_test.cpp.)
TEST_F(TerminalEndToEnd, TerminalGivenBackOnEverySignalThatEndsTheProgram) {
  for (int sig : {SIGHUP, SIGINT, SIGSEGV, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                  SIGXCPU, SIGSYS, SIGTRAP, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(sig);
    TmuxSession s;
    ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
    ASSERT_TRUE(s.Signal(sig));
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_EQ(s.exitStatus(), 128 + sig);
    ExpectTerminalGivenBack(s);
  }
}

// Without colours the highlight is the one label not in reverse video; without an alternate
// screen the page stays behind after the end, and nothing but the page.
TEST_F(TerminalEndToEnd, MonochromeTerminal) {
  SessionOptions vt100;
  vt100.term = "vt100";
  TmuxSession s(vt100);
  ASSERT_TRUE(s.WaitForRow(1, kTopRows[0]));
  auto reverse = [](const StyledCell& c) { return c.reverse; };
  auto plain = [](const StyledCell& c) { return !c.reverse; };
  ASSERT_TRUE(s.WaitUntil([&] { return LabelIs(s, 1, 7, plain); }));
  EXPECT_TRUE(LabelIs(s, 8, 73, reverse));
  ExpectMainScreen(s);

  ASSERT_TRUE(s.Signal(SIGTERM));
  ASSERT_TRUE(s.WaitForExit());
  ExpectTerminalGivenBack(s);
  // The shell goes on below the page (its notice of the signal may scroll it by a row).
  EXPECT_TRUE(s.WaitForText("Modificar cinta"));
  for (const std::string& row : s.Screen()) EXPECT_EQ(row.find("$<"), std::string::npos) << row;
}

TEST_F(TerminalEndToEnd, TooSmallTerminalShowsANoticeUntilItIsLargeEnough) {
  SessionOptions small;
  small.cols = 60;
  small.rows = 20;
  TmuxSession s(small);
  ASSERT_TRUE(s.WaitForText("80x25")) << s.Row(10);
  EXPECT_TRUE(s.WaitForText("60x20"));

  s.Resize(80, 25);
  ASSERT_TRUE(s.WaitForRow(1, kTopRows[0]));
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(24) == kTapeRows[3]; }));
  ExpectMainScreen(s);
  // The keys work again.
  s.SendKeys({"Left"});
  EXPECT_TRUE(s.WaitUntil([&] { return LabelIs(s, 73, 5, IsHighlight); }));
}

// Another program writes over the terminal; Ctrl-L draws the screen again, and is still the key
// the menu bar refuses.
TEST_F(TerminalEndToEnd, CtrlLDrawsTheScreenAgain) {
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  ASSERT_TRUE(s.WaitUntil([&] { return LabelIs(s, 1, 7, IsHighlight); }));
  {
    const int tty = open(s.Format("#{pane_tty}").c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(tty, 0);
    const std::string scribble = "\x1b[0m\x1b[H\x1b[2Jwritten over";
    EXPECT_EQ(write(tty, scribble.data(), scribble.size()), static_cast<ssize_t>(scribble.size()));
    close(tty);
  }
  ASSERT_TRUE(s.WaitForRow(1, "written over"));

  s.SendKeys({"C-l"});
  ASSERT_TRUE(s.WaitForRow(1, kTopRows[0]));
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(24) == kTapeRows[3]; }));
  ExpectMainScreen(s);
  EXPECT_TRUE(LabelIs(s, 1, 7, IsHighlight));
  EXPECT_TRUE(LabelIs(s, 8, 73, IsNormal));
  EXPECT_TRUE(s.WaitUntil([&] { return s.Format("#{window_bell_flag}") == "1"; }));
}

// The process that `parent` started under the name `name`, waited for; 0 when none came.
int ChildNamed(TmuxSession& s, int parent, const std::string& name) {
  int found = 0;
  s.WaitUntil([&] {
    const std::string task = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent);
    std::ifstream children(task + "/children");
    for (int pid = 0; children >> pid;) {
      std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
      std::string command;
      if (std::getline(comm, command) && command == name) found = pid;
    }
    return found != 0;
  });
  return found;
}

// A suspend from outside (kill -TSTP, as from another terminal) gives the terminal back to the
// shell that started the program; fg brings the program back with its whole screen, and its keys
// work as before.
TEST_F(TerminalEndToEnd, SuspendGivesTheTerminalBackAndFgDrawsTheScreenAgain) {
  SessionOptions shell;
  shell.program = "bash";
  shell.args = {"--norc", "--noprofile", "-i"};
  TmuxSession s(shell);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(1).find_first_of("$#") != std::string::npos; }))
      << "no prompt: " << s.Row(1);
  s.Type(OrveltaPath());
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRow(1, kTopRows[0]));
  s.SendKeys({"Right"});
  ASSERT_TRUE(s.WaitUntil([&] { return LabelIs(s, 13, 6, IsHighlight); }));

  const int program = ChildNamed(s, s.ProgramPid(), "orvelta");
  ASSERT_GT(program, 0);
  ASSERT_EQ(kill(program, SIGTSTP), 0);
  ASSERT_TRUE(s.WaitForText("Stopped"));
  EXPECT_FALSE(s.alternateScreen());
  EXPECT_TRUE(s.cursorVisible());
  EXPECT_FALSE(s.WaitForText("Archivo", 200ms)) << "the shell's screen, not the program's";

  s.Type("fg");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForRow(1, kTopRows[0]));
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(24) == kTapeRows[3]; }));
  ExpectMainScreen(s);
  EXPECT_TRUE(s.alternateScreen());
  EXPECT_TRUE(LabelIs(s, 13, 6, IsHighlight));
  s.SendKeys({"Left"});
  EXPECT_TRUE(s.WaitUntil([&] { return LabelIs(s, 1, 7, IsHighlight); }));
}

// A VT100 cannot hide its cursor: wherever the design hides it, it waits in the bottom right
// corner, also after the editor has had it in the listing.
TEST_F(TerminalEndToEnd, ACursorThatCannotBeHiddenWaitsInTheCorner) {
  SessionOptions vt100;
  vt100.term = "vt100";
  TmuxSession s(vt100);
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  auto cursorAt = [&](int x, int y) {
    return s.WaitUntil([&] {
      return s.Format("#{cursor_x},#{cursor_y}") ==
             std::to_string(x - 1) + "," + std::to_string(y - 1);
    });
  };
  EXPECT_TRUE(cursorAt(80, 25));
  // E on an empty program opens the entry of instruction 1, with the cursor in it.
  s.Type("e");
  ASSERT_TRUE(cursorAt(8, 4));
  s.SendKeys({"Escape"});
  EXPECT_TRUE(cursorAt(80, 25)) << s.Format("#{cursor_x},#{cursor_y}");
}

TEST_F(TerminalEndToEnd, WithoutATerminalOneLineAndStatusTwo) {
  const ProgramResult r = RunProgram({OrveltaPath()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST_F(TerminalEndToEnd, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool toStdout;
  };
  const Case cases[] = {
      {{"--help"}, 0, true}, {{"--version"}, 0, true}, {{"-x"}, 2, false}, {{"a", "b"}, 2, false}};
  for (const Case& c : cases) {
    std::vector<std::string> argv = {OrveltaPath()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProgramResult r = RunProgram(argv);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.out.empty(), !c.toStdout) << c.args[0];
    EXPECT_EQ(r.err.empty(), c.toStdout) << c.args[0];
  }
  EXPECT_NE(RunProgram({OrveltaPath(), "--version"}).out.find(ORV_VERSION_TEXT), std::string::npos);
}

}  // namespace
}  // namespace orv::e2e
