// tur run in the test's own process: standard input from a string, standard output and error into
// strings, and as much of a terminal, a clock and Ctrl-C as a test wants.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/store/posix_file_system.h"
#include "tools/tur/tur_cli.h"

namespace orv::tur {

struct Outcome {
  int status;
  std::string out, err;
};

struct TurSession {
  std::string input;  // what "-" reads
  bool inIsTerminal = false, outIsTerminal = false, errIsTerminal = false;
  Interrupt* interrupt = nullptr;
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  unsigned cores = 4;
  std::vector<std::string> exercises;
  FileSystem* files = nullptr;  // the file layer, when not the real one

  Outcome operator()(const std::vector<std::string>& args) const {
    PosixFileSystem posix;
    std::istringstream in(input);
    std::ostringstream out, err;
    Context context{in, out, err, files ? *files : posix};
    context.inIsTerminal = inIsTerminal;
    context.outIsTerminal = outIsTerminal;
    context.errIsTerminal = errIsTerminal;
    context.interrupt = interrupt;
    context.now = now;
    context.cores = cores;
    context.exercises = exercises;
    const int status = TurMain(args, context);
    return {status, out.str(), err.str()};
  }
};

// A clock that moves on by a fixed time whenever it is read.
struct SteppingClock {
  std::shared_ptr<Clock::time_point> at = std::make_shared<Clock::time_point>();
  std::chrono::milliseconds step;
  Clock::time_point operator()() const { return *at += step; }
};

// Ctrl-C, pressed after the run has looked for it a given number of times.
class CountingInterrupt final : public Interrupt {
 public:
  explicit CountingInterrupt(int looks) : looks_(looks) {}
  void Arm() override { ++armed; }
  void Disarm() override { ++disarmed; }
  bool Requested() override { return --looks_ < 0; }
  int armed = 0, disarmed = 0;

 private:
  int looks_;
};

// Runs of every kind that Ctrl-C can stop: a plain run of the endless source `endless`, and a
// loop-detecting and a traced run of the decimal counter `counter`.
inline std::vector<std::vector<std::string>> StoppableRuns(const std::string& endless,
                                                           const std::string& counter) {
  return {{"run", endless},
          {"run", counter, "--tape", "0000000000", "--detect-loops"},
          {"run", counter, "--tape", "0000000000", "--trace"}};
}

// A directory of its own for a test, removed afterwards.
class TempDir {
 public:
  explicit TempDir(const std::string& tag) {
    path_ = std::filesystem::temp_directory_path() /
            ("tur-" + tag + "-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to NAME and returns its path.
  std::string Write(const std::string& name, std::string_view bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
    return *this / name;
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace orv::tur
