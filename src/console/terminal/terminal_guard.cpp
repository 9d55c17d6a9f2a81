#include "console/terminal/terminal_guard.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>

namespace orv::terminal_guard {

namespace {

// Every signal whose default action ends the process, SIGKILL aside, which nobody can catch; the
// real-time signals, which end it too, are added at run time.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// A signal handler can reach nothing but statics, so what it needs lives here, fixed in size and
// written before the handlers can run.
struct State {
  int inFd = -1;
  int outFd = -1;
  termios modes{};
  bool haveModes = false;
  // Two copies, so a new one can be written while a handler may be reading the current one.
  std::array<std::array<char, 512>, 2> reset{};
  std::array<std::size_t, 2> resetLength{};
  volatile sig_atomic_t current = 0;
  volatile sig_atomic_t armed = 0;
  std::terminate_handler previousTerminate = nullptr;
  bool installed = false;
  SignalHook beforeRestore = nullptr;
  SignalHook afterRestore = nullptr;
};
State state;

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// The one way out for every ending the program did not choose, whichever comes first: a signal,
// or the device finding its terminal gone. It runs with every signal blocked, so a second ending
// (the kernel's hang-up that follows a terminal gone, a TERM behind a HUP) waits for it instead
// of starting the hooks again or cutting them short; the mark is set before anything is done.
std::atomic<bool> ending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may touch it");

void BlockEverySignal() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
}

void EndOnce(int sig) {
  if (ending.exchange(true)) return;
  if (state.beforeRestore) state.beforeRestore(sig);
  RestoreNow();
  if (state.afterRestore) state.afterRestore(sig);
}

void OnFatalSignal(int sig) {
  EndOnce(sig);
  // Ends the process as the signal would have, so whoever waits for it learns which signal it
  // was: the default action, and the signal let through once raised again.
  signal(sig, SIG_DFL);
  raise(sig);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, sig);
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
  _exit(128 + sig);  // not reached
}

void Catch(int sig) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;  // e.g. nohup
  struct sigaction sa {};
  sa.sa_handler = OnFatalSignal;
  // Nothing interrupts the way out, the same signal again included.
  sigfillset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void OnTerminate() {
  RestoreNow();
  if (state.previousTerminate) state.previousTerminate();  // says what was thrown, then aborts
  std::abort();
}

void AtExit() { RestoreNow(); }

}  // namespace

void Install(int inFd, int outFd) {
  state.inFd = inFd;
  state.outFd = outFd;
  state.haveModes = tcgetattr(inFd, &state.modes) == 0;
  state.resetLength = {};
  state.armed = 1;
  if (state.installed) return;
  state.installed = true;
  for (int sig : kEndingSignals) Catch(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Catch(sig);
  state.previousTerminate = std::set_terminate(OnTerminate);
  std::atexit(AtExit);
}

void SetResetString(std::string_view bytes) {
  const int next = 1 - state.current;
  const std::size_t n = std::min(bytes.size(), state.reset[next].size());
  std::copy_n(bytes.data(), n, state.reset[next].data());
  state.resetLength[next] = n;
  state.current = next;
}

void SetSignalHooks(SignalHook beforeRestore, SignalHook afterRestore) {
  state.beforeRestore = beforeRestore;
  state.afterRestore = afterRestore;
}

void EndForLostTerminal() {
  BlockEverySignal();
  EndOnce(SIGHUP);
  _exit(1);
}

void Disarm() { state.armed = 0; }

void RestoreNow() {
  if (!state.armed) return;
  state.armed = 0;
  const int i = state.current;
  if (state.outFd >= 0) WriteAll(state.outFd, state.reset[i].data(), state.resetLength[i]);
  if (state.haveModes) tcsetattr(state.inFd, TCSANOW, &state.modes);
}

}  // namespace orv::terminal_guard
