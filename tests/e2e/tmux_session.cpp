/*
 * Drives a full-screen program inside a private tmux server and reads back what it shows, so tests
 * can act as the person at the terminal. Constructing a session creates its folders and starts the
 * server with the program in a pane; keys, mouse reports and screen captures then go through a
 * separate tmux client process for each request, all meeting at one socket. Since the program
 * draws in its own time, tests poll the captured screen until it matches. The pane's shell leaves
 * the exit status and terminal settings in files of the working folder, and these can be asked for
 * only after a successful wait for the exit. Destruction kills the server and then removes the
 * folders.
 */
#include "e2e/tmux_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace orv::e2e {

namespace {

std::string TmuxPath() { return ORV_TMUX; }

// Runs argv (no shell) with /dev/null as standard input, and catches both outputs.
ProgramResult Run(const std::vector<std::string>& argv) {
  int out[2], err[2];
  // Close-on-exec: a tmux server forked from the child must not keep the pipes open.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // In the child only the dup2 copies on 0, 1 and 2 outlive the exec, because dup2 does not copy
  // the close-on-exec flag.
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // A test run from inside tmux must not talk to that tmux.
    unsetenv("TMUX");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // A program that cannot be started ends with 127, as in a shell. _exit leaves alone the exit
    // handlers and unflushed buffers that the child inherited from the test process.
    _exit(127);
  }
  // The parent must drop its write ends, or read would never report end of file and the loop below
  // would not finish.
  close(out[1]);
  close(err[1]);
  ProgramResult result;
  // Both pipes are drained together: reading one to its end first could block for ever while the
  // child waits on the other, full one.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so a finished pipe no longer wakes the loop while the
        // other is still open.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  // Waited for only after the output is drained, since a child with more output than a pipe holds
  // could not end before. A death by signal is given as the shell gives it: SIGTERM, 15, becomes
  // 143.
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// A word for sh, in single quotes.
std::string Quoted(std::string_view s) {
  // A single quote cannot stand inside single quotes, so each one closes the word, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::size_t Utf8Length(unsigned char lead) {
  // Judges by the lead byte alone: "║" starts with 0xE2 and so takes 3 bytes. A stray continuation
  // byte (0x80 to 0xBF) counts as one, which keeps the callers moving forward.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The columns of a row, each one UTF-8 character.
std::vector<std::string> Glyphs(std::string_view row) {
  std::vector<std::string> glyphs;
  for (std::size_t i = 0; i < row.size();) {
    // The length is cut to what is left, so a character broken off at the row's end does not reach
    // past it.
    const std::size_t n = std::min(Utf8Length(static_cast<unsigned char>(row[i])), row.size() - i);
    glyphs.emplace_back(row.substr(i, n));
    i += n;
  }
  return glyphs;
}

std::string PadRow(const std::string& row, int cols) {
  // Counts characters, not bytes: "║a" has 4 bytes but 2 columns, so for 4 columns it gets two
  // spaces. A row already wide enough comes back unchanged.
  std::string out = row;
  for (auto n = static_cast<int>(Glyphs(row).size()); n < cols; ++n) out += ' ';
  return out;
}

// Applies one SGR sequence's parameters to the current style.
void ApplySgr(std::string_view params, StyledCell& style) {
  std::vector<int> p;
  std::size_t at = 0;
  // With <= an empty field at the end still counts, as zero: "" gives {0}, so a bare ESC [ m
  // resets, and "1;" gives {1, 0}.
  while (at <= params.size()) {
    std::size_t end = params.find_first_of(";:", at);
    if (end == std::string_view::npos) end = params.size();
    p.push_back(end == at ? 0 : std::atoi(std::string(params.substr(at, end - at)).c_str()));
    at = end + 1;
  }
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int v = p[i];
    if (v == 0) {
      // A reset clears the colours and attributes but is not to touch the character the cell
      // holds.
      const std::string glyph = style.glyph;
      style = StyledCell{};
      style.glyph = glyph;
    } else if (v == 1) {
      style.bold = true;
    } else if (v == 22) {
      style.bold = false;
    } else if (v == 7) {
      style.reverse = true;
    } else if (v == 27) {
      style.reverse = false;
    } else if (v >= 30 && v <= 37) {
      style.fg = v - 30;
    } else if (v >= 90 && v <= 97) {
      // The bright colours follow the eight plain ones: 92 becomes 92 - 90 + 8 = 10.
      style.fg = v - 90 + 8;
    } else if (v == 39) {
      style.fg = -1;
    } else if (v >= 40 && v <= 47) {
      style.bg = v - 40;
    } else if (v >= 100 && v <= 107) {
      style.bg = v - 100 + 8;
    } else if (v == 49) {
      style.bg = -1;
    } else if ((v == 38 || v == 48) && i + 1 < p.size()) {
      // Extended colours take their own parameters along, which must be skipped or they would be
      // read as codes of their own. "38;5;208" sets fg to 208 and moves i past the 5 and the 208.
      // A direct RGB colour has no palette index and is noted as -2, apart from -1 for the
      // default.
      int& target = v == 38 ? style.fg : style.bg;
      if (p[i + 1] == 5 && i + 2 < p.size()) {
        target = p[i + 2];
        i += 2;
      } else if (p[i + 1] == 2) {
        target = -2;
        i += 4;
      }
    }
  }
}

std::vector<StyledCell> ParseStyledRow(std::string_view row, StyledCell& style) {
  std::vector<StyledCell> cells;
  for (std::size_t i = 0; i < row.size();) {
    // Control sequences take no column. One runs to its final byte, 0x40 to 0x7E; only those
    // ending in 'm' change the style, the others are dropped, and an unfinished one ends the row.
    if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < row.size() && !(row[end] >= 0x40 && row[end] <= 0x7E)) ++end;
      if (end < row.size() && row[end] == 'm') ApplySgr(row.substr(i + 2, end - i - 2), style);
      i = end + 1;
      continue;
    }
    const std::size_t n = std::min(Utf8Length(static_cast<unsigned char>(row[i])), row.size() - i);
    StyledCell cell = style;
    cell.glyph = std::string(row.substr(i, n));
    cells.push_back(cell);
    i += n;
  }
  return cells;
}

int ParentOf(int pid, std::string* comm) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  // The command name stands in parentheses and may itself hold spaces or parentheses, so it ends
  // at the last ')': "42 (a) b) S 7" gives the name "a) b" and the parent 7. A process that has
  // gone in the meantime leaves the line empty and gives -1.
  const std::size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return -1;
  if (comm) *comm = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  int ppid = -1;
  rest >> state >> ppid;
  return ppid;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A new folder of its own under the temporary folder, named `prefix` and six more letters.
std::string MadeTempDir(const std::string& prefix) {
  std::string templ = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp writes the chosen letters over the X's in place, so templ is the finished path
  // afterwards.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp: " + std::string(strerror(errno)));
  return templ;
}

// Sessions used to name their servers' sockets in tmux's own folder, and tmux leaves a socket
// behind when its server ends: those whose server is gone are removed, once a process. A socket
// younger than a minute may belong to a server that is only starting.
void RemoveStaleSockets() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* base = std::getenv("TMUX_TMPDIR");
    const std::filesystem::path folder =
        std::filesystem::path(base && *base ? base : "/tmp") / ("tmux-" + std::to_string(getuid()));
    std::error_code error;
    // With the error code a missing folder gives an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::string path = entry.path().string();
      struct stat st {};
      if (!entry.path().filename().string().starts_with("orv-e2e-") ||
          lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
          st.st_mtime > time(nullptr) - 60) {
        continue;
      }
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // The address needs room for the closing NUL as well, so a path that fills sun_path
      // completely is passed over.
      if (path.size() >= sizeof address.sun_path) continue;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return;
      // Only a refused connection shows that nobody listens on the socket any more; after any
      // other error it stays.
      const bool gone =
          connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
          errno == ECONNREFUSED;
      close(fd);
      if (gone) unlink(path.c_str());
    }
  });
}

}  // namespace

std::string OrveltaPath() { return ORV_BINARY; }

ProgramResult RunProgram(const std::vector<std::string>& argv) { return Run(argv); }

bool TmuxSession::Available() { return access(TmuxPath().c_str(), X_OK) == 0; }

TmuxSession::TmuxSession(SessionOptions options) : options_(std::move(options)) {
  RemoveStaleSockets();
  socketDir_ = MadeTempDir("orv-e2e-");
  socket_ = socketDir_ + "/tmux";
  if (options_.program.empty()) options_.program = OrveltaPath();
  // A folder made here belongs to the session and goes with it; one given in the options stays the
  // caller's and is not removed.
  if (options_.workDir.empty()) {
    dir_ = MadeTempDir("orvelta-e2e-");
    ownDir_ = true;
  } else {
    dir_ = options_.workDir;
  }
  // The pane runs the program, then notes how it ended and how it left the terminal, and waits
  // (a dead pane's modes are tmux's, no longer the program's) until the server is killed.
  const std::string stty = Quoted(dir_ + "/.stty");
  const std::string status = Quoted(dir_ + "/.status");
  // sh takes the program as $0 and its arguments as "$@", so neither needs quoting here. The
  // status comes last and is moved into place whole: once .status exists, it can be read
  // completely and .stty is already written. WaitForExit relies on both.
  const std::string script = "\"$0\" \"$@\"; s=$?; stty -a >" + stty + " 2>&1; echo $s >" + status +
                             ".tmp; mv " + status + ".tmp " + status + "; read _";
  // A test that times out is killed and its destructor never runs, so the server itself watches
  // the test's process and, once it is gone, ends and takes its folders along. The watch outlives
  // the server's own end, which it ignores, and then finds nothing left to do.
  std::string leftovers = Quoted(socketDir_);
  if (ownDir_) leftovers += " " + Quoted(dir_);
  const std::string watch = "trap '' HUP TERM; exec >/dev/null 2>&1; while kill -0 " +
                            std::to_string(getpid()) + "; do sleep 1; done; " + Quoted(TmuxPath()) +
                            " -S " + Quoted(socket_) + " kill-server; rm -rf " + leftovers;
  std::vector<std::string> args = {"new-session", "-d",
                                   "-s",          "orv",
                                   "-x",          std::to_string(options_.cols),
                                   "-y",          std::to_string(options_.rows),
                                   "-c",          dir_,
                                   "env",         "TERM=" + options_.term};
  // env takes NAME=value words only before the command, so these must come ahead of sh.
  args.insert(args.end(), options_.env.begin(), options_.env.end());
  for (const std::string& a : {std::string("sh"), std::string("-c"), script, options_.program}) {
    args.push_back(a);
  }
  for (const std::string& a : options_.args) args.push_back(a);
  // Everything in one command list, so the options hold before the program can end.
  for (const char* more : {";", "set-option", "-g", "remain-on-exit", "on", ";", "set-option", "-s",
                           "escape-time", "0", ";", "run-shell", "-b"}) {
    args.push_back(more);
  }
  args.push_back(watch);
  try {
    Tmux(args);
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the folders are
    // removed here.
    End();
    throw;
  }
}

TmuxSession::~TmuxSession() { End(); }

void TmuxSession::End() {
  // The server goes first, so that its program is not left at work in folders being removed. A
  // failure is accepted, as the server may never have started or may have ended already.
  Tmux({"kill-server"}, false);
  std::error_code ignored;
  std::filesystem::remove_all(socketDir_, ignored);
  if (ownDir_) std::filesystem::remove_all(dir_, ignored);
}

std::string TmuxSession::Tmux(std::vector<std::string> args, bool check) {
  // -u: UTF-8 even where the environment names no locale (CI).
  std::vector<std::string> argv = {TmuxPath(), "-u", "-S", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  ProgramResult r = Run(argv);
  if (check && r.status != 0) {
    throw std::runtime_error("tmux " + args.front() + " failed: " + Trimmed(r.err));
  }
  return r.out;
}

void TmuxSession::SendKeys(std::initializer_list<std::string_view> keys) {
  // Without -l tmux reads key names: "Enter" is the key here, but five letters in Type.
  std::vector<std::string> args = {"send-keys", "-t", "orv"};
  for (std::string_view k : keys) args.emplace_back(k);
  Tmux(args);
}

void TmuxSession::Type(std::string_view text) {
  Tmux({"send-keys", "-t", "orv", "-l", std::string(text)});
}

namespace {

// One mouse report: Esc [ M, then the button, column and row, each plus 32.
void AddMouseReport(std::vector<std::string>& args, int button, int x, int y) {
  // Click(7, 2) presses with 1b 5b 4d 20 27 22: button 0 is 0x20, column 7 is 39 or 0x27, row 2 is
  // 34 or 0x22. A position must stay at 223 or below, as 32 + 223 = 255 is the most one byte
  // holds.
  char hex[8];
  for (int byte : {0x1b, int{'['}, int{'M'}, 32 + button, 32 + x, 32 + y}) {
    std::snprintf(hex, sizeof hex, "%02x", byte);
    args.emplace_back(hex);
  }
}

}  // namespace

void TmuxSession::Click(int x, int y) {
  std::vector<std::string> args = {"send-keys", "-t", "orv", "-H"};
  AddMouseReport(args, 0, x, y);  // the first button down
  AddMouseReport(args, 3, x, y);  // released
  Tmux(args);
}

void TmuxSession::Wheel(int x, int y, bool up) {
  std::vector<std::string> args = {"send-keys", "-t", "orv", "-H"};
  // The wheel is reported as buttons 64 and 65, and a turn has no release to follow it.
  AddMouseReport(args, up ? 64 : 65, x, y);
  Tmux(args);
}

std::vector<std::string> TmuxSession::Screen() {
  std::vector<std::string> rows = Lines(Tmux({"capture-pane", "-p", "-N", "-t", "orv"}));
  const int height = std::stoi(Format("#{pane_height}"));
  const int width = std::stoi(Format("#{pane_width}"));
  // Brings the capture to the pane's full height and, with PadRow, each row to at least its width,
  // so tests can compare whole rows with their blanks.
  rows.resize(static_cast<std::size_t>(height));
  for (std::string& row : rows) row = PadRow(row, width);
  return rows;
}

std::string TmuxSession::Row(int y) {
  const std::vector<std::string> rows = Screen();
  // Rows count from 1, as the tests name them. A row outside the screen is empty, so a wait for a
  // prefix there goes on until its timeout.
  return y >= 1 && y <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(y - 1)] : "";
}

std::vector<std::vector<StyledCell>> TmuxSession::StyledScreen() {
  const std::vector<std::string> rows =
      Lines(Tmux({"capture-pane", "-p", "-e", "-N", "-t", "orv"}));
  const auto width = static_cast<std::size_t>(std::stoi(Format("#{pane_width}")));
  std::vector<std::vector<StyledCell>> cells;
  StyledCell style;  // capture-pane carries the style over from row to row
  for (const std::string& row : rows) {
    cells.push_back(ParseStyledRow(row, style));
    cells.back().resize(width);
  }
  return cells;
}

StyledCell TmuxSession::Styled(int x, int y) {
  const auto cells = StyledScreen();
  if (y < 1 || y > static_cast<int>(cells.size())) return {};
  const auto& row = cells[static_cast<std::size_t>(y - 1)];
  return x >= 1 && x <= static_cast<int>(row.size()) ? row[static_cast<std::size_t>(x - 1)]
                                                     : StyledCell{};
}

std::string TmuxSession::Cells(int x, int y, int n) {
  // One capture serves all n columns, so they belong to the same moment. Going by cells and not by
  // bytes keeps columns right behind frame characters, which take three bytes each; columns
  // outside the screen read as blanks.
  const auto cells = StyledScreen();
  std::string out;
  for (int i = x; i < x + n; ++i) {
    const bool inside = y >= 1 && y <= static_cast<int>(cells.size()) && i >= 1 &&
                        i <= static_cast<int>(cells[static_cast<std::size_t>(y - 1)].size());
    out += inside ? cells[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(i - 1)].glyph
                  : " ";
  }
  return out;
}

bool TmuxSession::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tested before the clock, so a timeout of 0ms still looks once; tests use
    // that to ask whether a text is on the screen now.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(20ms);
  }
}

bool TmuxSession::WaitForRow(int y, std::string_view prefix, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return Row(y).starts_with(prefix); }, timeout);
}

bool TmuxSession::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        // Each row is searched by itself, so a text that wraps onto the next row is not found.
        for (const std::string& row : Screen()) {
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

void TmuxSession::Resize(int cols, int rows) {
  Tmux({"resize-window", "-t", "orv", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxSession::Format(std::string_view format) {
  return Trimmed(Tmux({"display-message", "-p", "-t", "orv", std::string(format)}));
}

int TmuxSession::ProgramPid(std::chrono::milliseconds timeout) {
  // The pane's process is the shell that env turned into, and the program is its child. The name
  // has to match too, because a freshly forked child still bears the shell's name until its exec.
  // The kernel keeps 15 bytes of a name, hence the cut.
  const int shell = std::stoi(Format("#{pane_pid}"));
  const std::string name =
      std::filesystem::path(options_.program).filename().string().substr(0, 15);
  int found = 0;
  WaitUntil(
      [&] {
        if (std::filesystem::exists(dir_ + "/.status")) return true;  // it has ended
        DIR* proc = opendir("/proc");
        if (!proc) return false;
        while (dirent* e = readdir(proc)) {
          const int pid = std::atoi(e->d_name);
          std::string comm;
          if (pid > 0 && ParentOf(pid, &comm) == shell && comm == name) found = pid;
        }
        closedir(proc);
        return found != 0;
      },
      timeout);
  // Still 0 when the program has ended or did not appear in time.
  return found;
}

bool TmuxSession::Signal(int sig) {
  const int pid = ProgramPid();
  // The test for pid > 0 matters: kill with pid 0 would signal the test's own process group.
  return pid > 0 && kill(pid, sig) == 0;
}

bool TmuxSession::WaitForExit(std::chrono::milliseconds timeout) {
  const std::string status = dir_ + "/.status";
  if (!WaitUntil([&] { return std::filesystem::exists(status); }, timeout)) return false;
  // exitStatus_ and sttyAfter_ are filled only here, after the wait has succeeded. A program ended
  // by a signal shows as the shell's 128 plus its number.
  exitStatus_ = std::stoi(ReadFile(status));
  sttyAfter_ = ReadFile(dir_ + "/.stty");
  return true;
}

bool TmuxSession::SttyFlag(std::string_view flag) const {
  std::istringstream words(sttyAfter_);
  std::string w;
  while (words >> w) {
    // Whole words are compared, because stty -a writes a flag that is off with a dash: "-echo"
    // does not count as "echo".
    if (w == flag) return true;
  }
  return false;
}

bool TmuxSession::alternateScreen() { return Format("#{alternate_on}") == "1"; }

bool TmuxSession::cursorVisible() { return Format("#{cursor_flag}") == "1"; }

}  // namespace orv::e2e
