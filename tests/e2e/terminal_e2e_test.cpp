// The program in a real terminal: the main screen, the menu bar's highlight, a terminal too small
// and then large enough, the terminal given back on every way out, and the conventions of terminal
// programs (Ctrl-L, a suspend from outside, a cursor that cannot be hidden).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/temp_dir.h"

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

// A suspend gives the terminal back to the shell that started the program; fg brings the program
// back with its whole screen, and its keys work as before. `suspend` stops it: from outside (kill
// -TSTP, as from another terminal), or by its own Ctrl-Z.
void ExpectSuspendAndFg(const std::function<void(TmuxSession&, int)>& suspend) {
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
  suspend(s, program);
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

TEST_F(TerminalEndToEnd, SuspendGivesTheTerminalBackAndFgDrawsTheScreenAgain) {
  ExpectSuspendAndFg([](TmuxSession&, int program) { ASSERT_EQ(kill(program, SIGTSTP), 0); });
}

// The menu bar takes no Ctrl-Z, so there it suspends as in other full-screen programs.
TEST_F(TerminalEndToEnd, CtrlZSuspendsWhereNoReaderTakesIt) {
  ExpectSuspendAndFg([](TmuxSession& s, int) { s.SendKeys({"C-z"}); });
}

// The first of the programs called `name` on the search path, or empty.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string file = dir + "/" + name;
    if (!dir.empty() && access(file.c_str(), X_OK) == 0) return file;
  }
  return "";
}

// Whether luit shows the line-drawing set as its glyphs on this UTF-8 terminal. It reads the set's
// glyphs from the encoding files of the X fonts, and without them passes the letters through that
// stand for the lines in the set.
bool LuitDrawsLines(const std::string& luit) {
  SessionOptions probe;
  probe.cols = 20;
  probe.rows = 2;
  probe.program = luit;
  probe.args = {"-encoding", "ISO8859-1", "--", "printf", "\033(0qx\033(B\n"};
  probe.env = {"LC_ALL=C"};
  TmuxSession s(probe);
  return s.WaitForExit() && s.Row(1).starts_with("─│");
}

// Under a locale that is not UTF-8 (the C locale, behind luit, which shows a program of an 8-bit
// character set on this UTF-8 terminal) the frames come from the terminal's line-drawing set, with
// single lines, and the head marker is its nearest ASCII: nothing the locale cannot show is sent.
TEST_F(TerminalEndToEnd, ANonUtf8LocaleDrawsWithTheTerminalsLineDrawingSet) {
  const std::string luit = OnPath("luit");
  if (luit.empty()) GTEST_SKIP() << "luit is not installed (Debian x11-utils)";
  if (!LuitDrawsLines(luit)) {
    GTEST_SKIP() << "luit cannot show the line-drawing set: its encoding files are missing "
                    "(Debian xfonts-encodings)";
  }
  test::TempDir dir;
  std::ofstream(dir / "halt.tur", std::ios::binary).write("\4\0\0\0", 4);
  SessionOptions latin1;
  latin1.workDir = dir / "";
  latin1.program = luit;
  latin1.args = {"-encoding", "ISO8859-1", "--", OrveltaPath(), "halt.tur"};
  latin1.env = {"LC_ALL=C"};
  TmuxSession s(latin1);
  ASSERT_TRUE(s.WaitForRow(1, Repeat("─", 35) + " Orvelta ")) << s.Row(1);
  const std::vector<std::string> rows = s.Screen();
  EXPECT_EQ(rows[0], Repeat("─", 35) + " Orvelta " + Repeat("─", 36));
  EXPECT_EQ(rows[1], kTopRows[1]);
  EXPECT_EQ(rows[2], "┌" + Repeat("─", 78) + "┐");
  EXPECT_EQ(rows[3], "│    1 halt" + std::string(68, ' ') + "│");
  for (int y = 5; y <= 19; ++y) {
    EXPECT_EQ(rows[static_cast<std::size_t>(y - 1)], "│" + std::string(78, ' ') + "│") << y;
  }
  EXPECT_EQ(rows[19], "└" + Repeat("─", 78) + "┘");
  EXPECT_EQ(rows[20], kTapeRows[0]);
  EXPECT_EQ(rows[21], kTapeRows[1]);
  EXPECT_EQ(rows[22], kTapeRows[2]);
  EXPECT_EQ(rows[23], std::string(40, ' ') + "^" + std::string(39, ' '));
  // The editor's marker on instruction 1, "→" in UTF-8, is its nearest ASCII.
  s.Type("e");
  EXPECT_TRUE(s.WaitForRow(4, "│>   1 halt")) << s.Row(4);
}

// NO_COLOR set and not empty gives the look of a terminal without colours: the highlighted label
// is the one not in reverse video. Set but empty, it asks for nothing.
TEST_F(TerminalEndToEnd, NoColorGivesTheMonochromeLook) {
  auto reverse = [](const StyledCell& c) { return c.reverse; };
  auto plain = [](const StyledCell& c) { return !c.reverse && c.fg == -1 && c.bg == -1; };
  {
    SessionOptions noColor;
    noColor.env = {"NO_COLOR=1"};
    TmuxSession s(noColor);
    ASSERT_TRUE(s.WaitForRow(1, kTopRows[0]));
    ASSERT_TRUE(s.WaitUntil([&] { return LabelIs(s, 1, 7, plain); }));
    EXPECT_TRUE(LabelIs(s, 8, 73, reverse));
    ExpectMainScreen(s);
  }
  SessionOptions empty;
  empty.env = {"NO_COLOR="};
  TmuxSession s(empty);
  ASSERT_TRUE(s.WaitForRow(1, kTopRows[0]));
  EXPECT_TRUE(s.WaitUntil([&] { return LabelIs(s, 1, 7, IsHighlight); }));
  EXPECT_TRUE(LabelIs(s, 8, 73, IsNormal));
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
    const char* errorStart;  // how standard error begins, when it says something
  };
  const Case cases[] = {
      {{"--help"}, 0, true, ""},
      {{"-h"}, 0, true, ""},
      {{"--version"}, 0, true, ""},
      {{"-x"}, 2, false, "orvelta: unknown option '-x'\nusage: orvelta"},
      {{"--bogus"}, 2, false, "orvelta: unknown option '--bogus'\nusage: orvelta"},
      {{"a", "b"}, 2, false, "orvelta: one program at most"},
      // Past --, a name that looks like an option is the program; then a terminal is needed.
      {{"--", "-p.tur"}, 2, false, "orvelta: standard input and output must be a terminal"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {OrveltaPath()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProgramResult r = RunProgram(argv);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.out.empty(), !c.toStdout) << c.args[0];
    EXPECT_EQ(r.err.empty(), c.toStdout) << c.args[0];
    EXPECT_EQ(r.err.rfind(c.errorStart, 0), 0u) << c.args[0] << ": " << r.err;
  }
  EXPECT_NE(RunProgram({OrveltaPath(), "--version"}).out.find(ORV_VERSION_TEXT), std::string::npos);
  // The help fits 80 columns.
  std::istringstream help(RunProgram({OrveltaPath(), "--help"}).out);
  for (std::string line; std::getline(help, line);) EXPECT_LE(line.size(), 80u) << line;
}

// A help or version that cannot be written says why and fails.
TEST_F(TerminalEndToEnd, AWriteErrorOnStandardOutputFails) {
  for (const char* option : {"--help", "--version"}) {
    const ProgramResult r = RunProgram(
        {"sh", "-c", "exec \"$0\" " + std::string(option) + " >/dev/full", OrveltaPath()});
    EXPECT_NE(r.status, 0) << option;
    EXPECT_EQ(r.err, "orvelta: cannot write to standard output: no space left on device\n")
        << option;
  }
}

}  // namespace
}  // namespace orv::e2e
