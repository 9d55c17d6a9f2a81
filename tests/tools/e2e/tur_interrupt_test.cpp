// Ctrl-C as a user presses it: tur run on a terminal of its own (a pseudo-terminal), the key sent
// through the terminal, and what the terminal shows afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// tur started on a pseudo-terminal, all three of its streams on it.
class OnTerminal {
 public:
  explicit OnTerminal(const std::vector<std::string>& args) {
    struct winsize ws {};
    ws.ws_col = 80;
    ws.ws_row = 25;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~OnTerminal() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  bool started() const { return pid_ > 0; }
  // Reads what the terminal shows until `text` has come, or the time is up.
  bool WaitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = Clock::now() + limit;
    while (shown_.find(text) == std::string::npos) {
      if (Clock::now() > end || !ReadSome(100)) return false;
    }
    return true;
  }
  void Type(const std::string& keys) { (void)!::write(master_, keys.data(), keys.size()); }
  // The exit status once tur has ended, everything it wrote read.
  int Finish() {
    while (ReadSome(2000)) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  const std::string& shown() const { return shown_; }

 private:
  // False at the end of the output.
  bool ReadSome(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return true;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    shown_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = -1;
  std::string shown_;
};

TEST(TurOnATerminal, CtrlCStopsAnEndlessRunAndTellsWhereItGotTo) {
  const fs::path dir = fs::temp_directory_path() / ("tur-ctrl-c-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string swing = (dir / "swing.txt").string();
  std::ofstream(swing) << "a: right\nleft\ngoto a\n";

  OnTerminal tur({TUR_BINARY, "run", swing});
  ASSERT_TRUE(tur.started());
  // The progress line comes after half a second.
  ASSERT_TRUE(tur.WaitFor(" steps/s (Ctrl-C stops)")) << tur.shown();
  tur.Type("\x03");
  EXPECT_EQ(tur.Finish(), 130) << tur.shown();
  const std::string& shown = tur.shown();
  // The progress line is wiped before the report.
  const std::size_t report = shown.find("interrupted, ");
  ASSERT_NE(report, std::string::npos) << shown;
  EXPECT_NE(shown.rfind("\r\033[K", report), std::string::npos);
  EXPECT_NE(shown.find(" steps, head ", report), std::string::npos);
  EXPECT_NE(shown.find("tape 4", report), std::string::npos) << shown.substr(report);
  fs::remove_all(dir);
}

TEST(TurOnATerminal, CtrlCStillWritesThePictureOfTheRunSoFar) {
  const fs::path dir = fs::temp_directory_path() / ("tur-ctrl-c3-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string swing = (dir / "swing.txt").string();
  std::ofstream(swing) << "a: right\nleft\ngoto a\n";
  const fs::path picture = dir / "swing.png";

  OnTerminal tur({TUR_BINARY, "run", swing, "--picture", picture.string()});
  ASSERT_TRUE(tur.started());
  ASSERT_TRUE(tur.WaitFor(" steps/s (Ctrl-C stops)")) << tur.shown();
  tur.Type("\x03");
  EXPECT_EQ(tur.Finish(), 130) << tur.shown();
  EXPECT_NE(tur.shown().find("interrupted, "), std::string::npos) << tur.shown();
  std::ifstream in(picture, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(bytes.starts_with("\x89PNG\r\n\x1a\n")) << bytes.size() << " bytes";
  EXPECT_NE(bytes.find("interrupted"), std::string::npos);
  fs::remove_all(dir);
}

TEST(TurOnATerminal, CtrlCStopsAGradingOnceTheCasesUnderWayAreDone) {
  const fs::path dir = fs::temp_directory_path() / ("tur-ctrl-c2-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "swing.txt") << "a: right\nleft\ngoto a\n";
  {
    std::ofstream cases(dir / "c.cases");
    for (int i = 0; i < 1000; ++i) cases << "blank limit 10000000 -> halt\n";
  }
  // Without the loop watch, which would find the swing at once, each case runs to its limit.
  OnTerminal tur({TUR_BINARY, "test", "-j1", "--no-detect-loops", (dir / "c.cases").string(),
                  (dir / "swing.txt").string()});
  ASSERT_TRUE(tur.started());
  ASSERT_TRUE(tur.WaitFor(" cases run (Ctrl-C stops)")) << tur.shown();
  tur.Type("\x03");
  EXPECT_EQ(tur.Finish(), 130) << tur.shown();
  EXPECT_NE(tur.shown().find("\r\033[Ktur: interrupted; nothing reported\r\n"), std::string::npos)
      << tur.shown();
  fs::remove_all(dir);
}

}  // namespace
