// The program in a real terminal: the main screen, the menu bar's highlight, a terminal too small
// and then large enough, and the terminal given back on every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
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

// The other ways out that are not the program's own: each gives the terminal back and ends the
// process as the signal does.
TEST_F(TerminalEndToEnd, TerminalGivenBackOnHangupInterruptAndCrash) {
  for (int sig : {SIGHUP, SIGINT, SIGSEGV}) {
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
