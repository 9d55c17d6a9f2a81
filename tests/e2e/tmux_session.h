// End-to-end tests: the real orvelta binary in a real terminal. Each TmuxSession starts its own
// tmux server (a socket of its own in a temporary folder, no configuration, no client attached, so
// it needs no terminal and no standard input), runs orvelta in a pane of the size asked for, and
// kills the server and removes its folders when it goes; a test killed for taking too long leaves
// the server to end itself and remove them. Keys go in with tmux key names or as literal text; the
// screen comes back as text rows or as styled cells.
//
// Synchronise by waiting for what the screen should show (WaitForRow, WaitForText, WaitUntil),
// never by sleeping. An Esc followed at once by a letter or digit is Alt+that key, so send Esc on
// its own and wait for the screen to answer before typing on.
//
//   orv::e2e::TmuxSession s;
//   ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
//   s.SendKeys({"Right"});
//   ASSERT_TRUE(s.WaitUntil([&] { return s.Styled(13, 2).fg == 2; }));
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orv::e2e {

using namespace std::chrono_literals;

// How long a wait lasts by default: long enough for a loaded CI machine.
inline constexpr std::chrono::milliseconds kDefaultTimeout = 10s;

// One cell of the pane. Colours are palette indices, -1 for the terminal's default, -2 for an
// RGB colour.
struct StyledCell {
  std::string glyph = " ";
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
};

struct SessionOptions {
  int cols = 80;
  int rows = 25;
  std::string term = "tmux-256color";  // TERM inside the pane
  std::vector<std::string> args;       // arguments for the program
  std::string program;                 // empty: the orvelta binary of this build
  std::string workDir;                 // empty: a fresh temporary folder, removed afterwards
  std::vector<std::string> env;        // more of the environment, "NAME=VALUE"
};

class TmuxSession {
 public:
  // False when tmux is not installed; tests then GTEST_SKIP.
  static bool Available();

  explicit TmuxSession(SessionOptions options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names, each one key: "Right", "Enter", "Escape", "C-Left", "M-a", "F1", "BSpace",
  // "a".
  void SendKeys(std::initializer_list<std::string_view> keys);
  // Text typed as it stands (UTF-8).
  void Type(std::string_view text);
  // What a terminal sends for a press and release of the first mouse button on cell (x, y), from
  // 1, or a notch of the wheel (up: towards the screen's top), in the xterm form curses asks for.
  void Click(int x, int y);
  void Wheel(int x, int y, bool up);

  // The screen as text, one string per row, every row as wide as the pane.
  std::vector<std::string> Screen();
  // Row y (from 1), as wide as the pane.
  std::string Row(int y);
  // Every cell with its colours; [row - 1][column - 1].
  std::vector<std::vector<StyledCell>> StyledScreen();
  StyledCell Styled(int x, int y);
  // Columns x .. x + n - 1 of row y, one glyph a cell.
  std::string Cells(int x, int y, int n);

  // Polls until `done` holds or the time is up; says which.
  bool WaitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = kDefaultTimeout);
  // Row y starts with `prefix`.
  bool WaitForRow(int y, std::string_view prefix,
                  std::chrono::milliseconds timeout = kDefaultTimeout);
  // `text` stands anywhere on the screen.
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = kDefaultTimeout);

  void Resize(int cols, int rows);

  // The program's process id (waiting for it to start), or 0 if it has ended or never started.
  int ProgramPid(std::chrono::milliseconds timeout = kDefaultTimeout);
  // Sends a signal to the program; false if there was no program to send it to.
  bool Signal(int sig);

  // After the program ends: its exit status as a shell reports it (128 + N after signal N), and
  // the terminal as the program left it.
  bool WaitForExit(std::chrono::milliseconds timeout = kDefaultTimeout);
  int exitStatus() const { return exitStatus_; }
  // `stty -a` run in the pane right after the program ended.
  const std::string& sttyAfter() const { return sttyAfter_; }
  // True when `stty -a` showed the flag set ("echo", "icanon"), false when it showed "-flag".
  bool SttyFlag(std::string_view flag) const;
  bool alternateScreen();
  bool cursorVisible();

  // A tmux format of the pane, for instance "#{cursor_x}".
  std::string Format(std::string_view format);
  // The folder the program runs in.
  const std::string& dir() const { return dir_; }

 private:
  std::string Tmux(std::vector<std::string> args, bool check = true);
  // Kills the server and removes the folders the session made.
  void End();

  SessionOptions options_;
  std::string socketDir_;  // the server's own folder, which holds its socket
  std::string socket_;
  std::string dir_;
  bool ownDir_ = false;
  int exitStatus_ = -1;
  std::string sttyAfter_;
};

// A program run to its end without a terminal: standard input from /dev/null, the two outputs
// caught.
struct ProgramResult {
  int status = -1;  // exit status, or 128 + N after signal N
  std::string out;
  std::string err;
};
ProgramResult RunProgram(const std::vector<std::string>& argv);

// The orvelta binary of this build.
std::string OrveltaPath();

}  // namespace orv::e2e
