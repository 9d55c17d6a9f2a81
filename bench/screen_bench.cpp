#include "screen_bench.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/screen.h"
#include "console/terminal/terminal_device.h"
#include "machine/machine_state.h"
#include "machine/reset_machine.h"
#include "machine/tape_view.h"
#include "simulation/run.h"
#include "tools/tur/grading.h"

namespace orv::bench {

namespace {

using Clock = std::chrono::steady_clock;

// A pseudo-terminal of 80 x 25 whose output is read and thrown away by a thread of its own, which
// also counts the frames: bursts of output with a quiet gap before them.
class DrainedPty {
 public:
  DrainedPty() {
    winsize size{};
    size.ws_row = kScreenRows;
    size.ws_col = kScreenCols;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      std::perror("openpty");
      std::exit(1);
    }
    reader_ = std::thread([this] { Drain(); });
  }
  ~DrainedPty() {
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }
  int slave() const { return slave_; }
  int master() const { return master_; }
  long frames() const { return frames_; }

 private:
  void Drain() {
    char buf[65536];
    auto last = Clock::now();
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) != 1) continue;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      const auto now = Clock::now();
      // A frame goes out in one flush; presents are at least 16 ms apart, so a gap of 4 ms
      // separates two of them and not two pieces of one.
      if (now - last > std::chrono::milliseconds(4)) ++frames_;
      last = now;
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<long> frames_{0};
  std::thread reader_;
};

std::unique_ptr<TerminalDevice> OpenOn(const DrainedPty& pty) {
  TerminalOptions options;
  options.inFd = pty.slave();
  options.outFd = pty.slave();
  options.term = "xterm-256color";
  options.guardProcess = false;
  std::string error;
  auto dev = TerminalDevice::Open(options, error);
  if (!dev) {
    std::fprintf(stderr, "cannot open the terminal device: %s\n", error.c_str());
    std::exit(1);
  }
  return dev;
}

// Hands every call on to the terminal device, except that a blocking read (the message box at
// the end of the run) gets its Enter at once.
class Answering final : public Device {
 public:
  explicit Answering(Device& inner) : inner_(inner) {}
  void Attach(const Screen& screen) override { inner_.Attach(screen); }
  KeyEvent ReadKey() override {
    inner_.Present();
    return Plain(key::kEnter);
  }
  bool KeyWaiting() override { return inner_.KeyWaiting(); }
  long StepsPerPoll() override { return inner_.StepsPerPoll(); }
  void Sound(int hz) override { inner_.Sound(hz); }
  void NoSound() override { inner_.NoSound(); }
  void Delay(int ms) override { inner_.Delay(ms); }
  int VideoMode() override { return inner_.VideoMode(); }
  void Present() override { inner_.Present(); }
  [[noreturn]] void Exit(int code) override {
    inner_.Exit(code);
    std::abort();  // Exit never returns; the inner device is only a Device here
  }

 private:
  Device& inner_;
};

// The main screen's starting state with `p` loaded on its tape, at speed 4.
void Load(MachineState& m, const BenchProgram& p) {
  m.screenPtr = m.con.Page();
  NormalColors(m.con);
  m.con.ClearWindow();
  CursorOff(m.con);
  ResetMachine(m);
  m.program = p.program;
  m.count = p.count;
  m.tape = p.StartTape();
  m.speed = 4;
  RedrawTape(m);
}

}  // namespace

struct ScreenBench::Impl {
  explicit Impl(const BenchProgram& p) : program(p), terminal(OpenOn(pty)), dev(*terminal) {
    m = std::make_unique<MachineState>(dev);
    auto s = std::make_unique<tur::MachineRun>();
    s->tape = p.StartTape();
    steps = tur::RunMachine(p.program, p.count, *s, {}).steps;
    finalTape = s->tape;
  }
  const BenchProgram& program;
  DrainedPty pty;
  std::unique_ptr<TerminalDevice> terminal;
  Answering dev;
  std::unique_ptr<MachineState> m;
  uint64_t steps = 0;
  Tape finalTape{};
};

ScreenBench::ScreenBench(const BenchProgram& program) : impl_(std::make_unique<Impl>(program)) {}

ScreenBench::~ScreenBench() = default;

uint64_t ScreenBench::Run() {
  MachineState& m = *impl_->m;
  Load(m, impl_->program);
  RunProgram(m);
  return m.tape == impl_->finalTape && m.pc == 1 ? impl_->steps : 0;
}

TerminalTimes MeasureTerminal(const BenchProgram& program, int trials) {
  DrainedPty pty;
  auto terminal = OpenOn(pty);
  auto m = std::make_unique<MachineState>(*terminal);
  // Stops the run with an Esc typed `afterMs` into it; the time from the Esc to the end of the
  // run, and the frames per second over the whole run.
  auto trial = [&](int afterMs, double& fps) {
    Load(*m, program);
    const long framesBefore = pty.frames();
    const auto start = Clock::now();
    std::atomic<Clock::rep> typedAt{0};
    std::thread typist([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
      typedAt = Clock::now().time_since_epoch().count();
      const char esc = 27;
      if (write(pty.master(), &esc, 1) != 1) std::perror("write");
    });
    RunProgram(*m);
    const auto stopped = Clock::now();
    typist.join();
    const double seconds = std::chrono::duration<double>(stopped - start).count();
    fps = static_cast<double>(pty.frames() - framesBefore) / seconds;
    return static_cast<double>(stopped.time_since_epoch().count() - typedAt) / 1e6;
  };
  TerminalTimes t;
  trial(1000, t.framesPerSecond);
  for (int i = 0; i < trials; ++i) {
    double fps = 0;
    const double ms = trial(100, fps);
    t.escMeanMs += ms / trials;
    t.escWorstMs = std::max(t.escWorstMs, ms);
  }
  return t;
}

}  // namespace orv::bench
