// tur: the simulator's programs on the command line.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "files/store/posix_file_system.h"
#include "tools/tur/fd_output.h"
#include "tools/tur/tur_cli.h"

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { interrupted.store(true, std::memory_order_relaxed); }

// Ctrl-C through SIGINT. The handler only raises the flag, and it goes back to the default
// action as soon as it has run, so that a second Ctrl-C ends tur even if the run never looks.
class SignalInterrupt final : public orv::tur::Interrupt {
 public:
  void Arm() override {
    interrupted.store(false);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    armed_ = sigaction(SIGINT, &action, &previous_) == 0;
  }
  void Disarm() override {
    if (armed_) sigaction(SIGINT, &previous_, nullptr);
    armed_ = false;
  }
  bool Requested() override { return interrupted.load(std::memory_order_relaxed); }

 private:
  struct sigaction previous_ {};
  bool armed_ = false;
};

// Where the exercise library is: where it was installed, and first the source tree's for a tur
// that runs from the build tree, so that a build finds the exercises it was built with.
std::vector<std::string> ExerciseFolders() {
  std::vector<std::string> folders;
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string build = ORV_BUILD_TREE "/";
  if (n > 0 && std::string(self, static_cast<std::size_t>(n)).starts_with(build)) {
    folders.emplace_back(ORV_SOURCE_EXERCISES);
  }
  folders.emplace_back(ORV_INSTALLED_EXERCISES);
  return folders;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // A write past the file-size limit (ulimit -f) fails with EFBIG, and the save says so and keeps
  // the old file, instead of the signal ending tur with a temporary file left behind.
  signal(SIGXFSZ, SIG_IGN);
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    orv::PosixFileSystem fs;
    SignalInterrupt interrupt;
    // Standard output through a buffer that keeps why a write failed. A terminal whose locale is
    // not UTF-8 gets its text in the locale's characters, standard error too; files and pipes get
    // UTF-8 whatever the locale, so that tur reads back what it wrote.
    const bool localeText = orv::tur::TerminalWantsLocaleText();
    orv::tur::FdOutput outBuffer(STDOUT_FILENO, localeText && ::isatty(STDOUT_FILENO) == 1);
    std::ostream out(&outBuffer);
    orv::tur::FdOutput errBuffer(STDERR_FILENO, true);
    std::ostream localeErr(&errBuffer);
    localeErr.setf(std::ios::unitbuf);
    const bool errInLocale = localeText && ::isatty(STDERR_FILENO) == 1;
    orv::tur::Context context{std::cin, out, errInLocale ? localeErr : std::cerr, fs};
    context.outError = [&outBuffer] { return outBuffer.error(); };
    context.inIsTerminal = ::isatty(STDIN_FILENO) == 1;
    context.outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    context.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
    context.interrupt = &interrupt;
    context.cores = std::max(std::thread::hardware_concurrency(), 1u);
    context.exercises = ExerciseFolders();
    const int status = orv::tur::TurMain(args, context);
    out.flush();  // what a command left unflushed; it has said already whether it all went
    return status;
  } catch (const std::exception& e) {
    std::cerr << "tur: " << e.what() << '\n';
    return orv::tur::kExitUsage;
  }
}
