#include "console/terminal/terminal_device.h"

#include <curses.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>

#include "console/terminal/terminal_clock.h"
#include "console/terminal/terminal_guard.h"
#include "console/terminal/terminal_input.h"
#include "console/terminal/terminal_painter.h"
#include "console/terminal/terminal_setup.h"

namespace orv {

namespace {

// A run at full speed polls about every tenth of a millisecond (StepsPerPoll); the clock is read
// only once in a few back-to-back polls, since even a user-space clock read costs as much as a
// whole step of the machine, and the terminal is looked at every couple of milliseconds. The page
// goes out at most about 60 times a second while the program is busy.
constexpr int kPollsPerClockRead = 16;
constexpr int64_t kLookNs = 2'000'000;
constexpr int64_t kFrameNs = 16'000'000;

}  // namespace

// The device is the three parts side by side: set-up at the start and the end, the painter for
// what is shown, the input for what is typed. It decides only what one part's news means for
// another: a resize or Ctrl-L repaints, and keys typed while the page cannot be seen are dropped.
struct TerminalDevice::Impl {
  TerminalOptions options;
  FILE* in = nullptr;
  FILE* out = nullptr;
  bool ownFiles = false;
  SCREEN* sp = nullptr;
  bool open = false;
  ColorMode colorMode = ColorMode::kNone;
  bool utf8 = true;  // the locale shows every glyph as UTF-8
  TerminalPainter painter;
  TerminalInput input;
  bool soundOn = false;
  bool mouseOn = false;  // the terminal reports the mouse

  bool Start(std::string& error);
  void Stop();
  [[noreturn]] void LostTerminal();
};

bool TerminalDevice::Impl::Start(std::string& error) {
  std::string term = options.term;
  if (term.empty()) {
    const char* env = std::getenv("TERM");
    term = env ? env : "";
  }
  if (term.empty()) {
    error = "TERM is not set, so the kind of terminal is unknown";
    return false;
  }
  if (options.inFd == 0 && options.outFd == 1) {
    in = stdin;
    out = stdout;
  } else {
    in = fdopen(dup(options.inFd), "r");
    out = fdopen(dup(options.outFd), "w");
    ownFiles = true;
    if (!in || !out) {
      error = std::string("cannot use the terminal: ") + std::strerror(errno);
      return false;
    }
  }
  if (!terminal_setup::CanDrive(term, options.outFd, error)) return false;
  if (options.guardProcess) terminal_guard::Install(options.inFd, options.outFd);
  use_tioctl(TRUE);  // the size the terminal reports wins over stale LINES and COLUMNS
  sp = newterm(term.c_str(), out, in);
  if (!sp) {
    error = "cannot take over the terminal (TERM=" + term + ")";
    terminal_guard::Disarm();
    return false;
  }
  set_term(sp);
  open = true;
  terminal_setup::SetModes();
  colorMode = terminal_setup::StartColors();
  input.Start(fileno(in), utf8);
  mouseOn = options.mouse && input.StartMouse();
  if (options.guardProcess) terminal_guard::SetResetString(terminal_setup::ResetString(mouseOn));
  painter.Start(colorMode, terminal_setup::CanHideCursor(), utf8);
  return true;
}

void TerminalDevice::Impl::Stop() {
  if (!open) return;
  open = false;
  terminal_guard::Disarm();
  curs_set(1);
  endwin();
  delscreen(sp);
  sp = nullptr;
  if (ownFiles) {
    std::fclose(in);
    std::fclose(out);
  }
  in = out = nullptr;
}

// The terminal went away, and its hang-up signal is ignored (as under nohup) or still on its way:
// the program's last words are due all the same, said once, whichever of the two comes first.
void TerminalDevice::Impl::LostTerminal() {
  if (options.guardProcess) terminal_guard::EndForLostTerminal();
  Stop();
  std::_Exit(1);
}

TerminalDevice::TerminalDevice(std::unique_ptr<Impl> impl)
    : BufferedDevice({kPollsPerClockRead, kLookNs, kFrameNs}), impl_(std::move(impl)) {}

TerminalDevice::~TerminalDevice() { impl_->Stop(); }

std::unique_ptr<TerminalDevice> TerminalDevice::Open(std::string& error) {
  return Open(TerminalOptions{}, error);
}

std::unique_ptr<TerminalDevice> TerminalDevice::Open(const TerminalOptions& options,
                                                     std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  impl->utf8 = terminal_setup::SetUpLocale();
  if (!impl->Start(error)) {
    impl->Stop();
    if (impl->ownFiles) {
      if (impl->in) std::fclose(impl->in);
      if (impl->out) std::fclose(impl->out);
    }
    return nullptr;
  }
  return std::unique_ptr<TerminalDevice>(new TerminalDevice(std::move(impl)));
}

void TerminalDevice::Attach(const Screen& screen) { impl_->painter.Attach(screen); }

// Takes everything the terminal has to give, waiting for the first of it when `wait` is set.
void TerminalDevice::TakeInput(bool wait) {
  const TerminalInput::Burst burst = impl_->input.Read(wait);
  if (burst.lost) impl_->LostTerminal();
  if (burst.resized && impl_->options.guardProcess) {
    // the bottom row moved
    terminal_guard::SetResetString(terminal_setup::ResetString(impl_->mouseOn));
  }
  if (burst.resized || burst.repaint) impl_->painter.Repaint();
  // Nobody can see what a key would do while the notice hides the page.
  if (impl_->painter.tooSmall()) return;
  std::deque<KeyEvent> keys;
  DecodeBurst(burst.inputs, keys);
  for (const KeyEvent& k : keys) Typed(k);
}

void TerminalDevice::Paint() { impl_->painter.Present(); }

void TerminalDevice::PassTime(int ms) {
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += ms / 1000;
  until.tv_nsec += static_cast<long>(ms % 1000) * 1'000'000;
  if (until.tv_nsec >= 1'000'000'000) {
    until.tv_nsec -= 1'000'000'000;
    ++until.tv_sec;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
  TakeInput(false);
}

// The short beep of a full keyboard buffer: the bell, without the refusal's wait.
void TerminalDevice::ShortBeep() { beep(); }

int64_t TerminalDevice::NowNs() { return CoarseNowNs(); }

// A run at full speed takes this many steps between two polls: about a tenth of a millisecond of
// the machine's work.
long TerminalDevice::StepsPerPoll() { return 1L << 17; }

// The terminal has one sound: the bell, rung when the tone starts.
void TerminalDevice::Sound(int /*hz*/) {
  if (!impl_->soundOn) beep();
  impl_->soundOn = true;
}

void TerminalDevice::NoSound() { impl_->soundOn = false; }

int TerminalDevice::VideoMode() {
  return impl_->colorMode == ColorMode::kNone ? kMonoTextMode : kColorTextMode;
}

void TerminalDevice::Exit(int code) {
  impl_->painter.Present();
  impl_->Stop();
  std::fflush(stdout);
  std::exit(code);
}

ColorMode TerminalDevice::colorMode() const { return impl_->colorMode; }

void TerminalDevice::Restore() { impl_->Stop(); }

// As the terminal's own Ctrl-Z would, to the whole job: curses gives the terminal back before the
// stop and draws the screen again after fg.
bool TerminalDevice::Suspend() { return impl_->open && kill(0, SIGTSTP) == 0; }

}  // namespace orv
