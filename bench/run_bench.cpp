// How fast a run goes at the top speed, measured against the machine's own stepping: the bare
// stepping core, the whole run loop on the scripted device, and the whole run loop on the real
// terminal device drawing into a pseudo-terminal. All three run the same never-ending program, and
// the summary at the end gives the ratios of one and the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/scripted_device.h"
#include "console/terminal/terminal_device.h"
#include "machine/core/step_core.h"
#include "machine/machine_state.h"
#include "machine/tape_view.h"
#include "simulation/run.h"

namespace orv {
namespace {

using Clock = std::chrono::steady_clock;

// A binary counter that never halts: it adds one to the number whose last digit is under the
// head, carrying to the left, then walks right to the digit again. It writes and moves on almost
// every step and jumps on the others, like most programs.
const std::vector<Instruction> kCounter = {
    {OpIf, '1', 5},    {OpWrite, '1', 0}, {OpRight, 0, 0}, {OpGoto, 0, 8},
    {OpWrite, '0', 0}, {OpLeft, 0, 0},    {OpGoto, 0, 1},  {OpIf, ' ', 10},
    {OpGoto, 0, 3},    {OpLeft, 0, 0},    {OpGoto, 0, 1},
};

// The main screen's starting state with the counter loaded, checked by its first run, at speed 4.
void LoadCounter(MachineState& m) {
  m.screenPtr = m.con.Page();
  NormalColors(m.con);
  m.con.ClearWindow();
  CursorOff(m.con);
  ResetMachine(m);
  for (std::size_t i = 0; i < kCounter.size(); ++i) m.program[i + 1] = kCounter[i];
  m.count = static_cast<int16_t>(kCounter.size());
  m.speed = 4;
}

// (1) The stepping core alone, on the same program and tape layout.
void BM_StepCore(benchmark::State& state) {
  constexpr long kSteps = 200'000'000;
  auto program = std::make_unique<ProgramTable>();
  auto tape = std::make_unique<Tape>();
  tape->fill(' ');
  for (std::size_t i = 0; i < kCounter.size(); ++i) (*program)[i + 1] = kCounter[i];
  int16_t head = 500;
  int16_t pc = 1;
  for (auto _ : state) {
    for (long i = 0; i < kSteps; ++i) {
      if (StepCore(*program, *tape, head, pc)) break;
    }
    benchmark::DoNotOptimize(pc);
    benchmark::DoNotOptimize(head);
    benchmark::ClobberMemory();
  }
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(kSteps) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepCore)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

constexpr long kTurns = 20'000'000;

// (2) RunProgram on the scripted device, ended by an Esc that shows up after kTurns polls. Every
// run after the first goes on where the last one stopped.
void BM_RunScripted(benchmark::State& state) {
  auto dev = std::make_unique<ScriptedDevice>();
  auto m = std::make_unique<MachineState>(*dev);
  LoadCounter(*m);
  for (auto _ : state) {
    dev->KeyAfterPolls(Plain(key::kEsc), kTurns);
    RunProgram(*m);
  }
  state.counters["turns/s"] = benchmark::Counter(static_cast<double>(kTurns) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunScripted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
  void ResetFrames() { frames_ = 0; }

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

// Hands every call on to the terminal device, except that after `turns` key polls it makes up an
// Esc: the run on the terminal then stops after a known number of turns, as on the scripted
// device, with every poll still paying the terminal's own price.
class StopAfter final : public Device {
 public:
  explicit StopAfter(Device& inner) : inner_(inner) {}
  void Arm(long turns) { left_ = turns; }

  void Attach(const Screen& screen) override { inner_.Attach(screen); }
  KeyEvent ReadKey() override {
    if (escDue_) {
      escDue_ = false;
      return Plain(key::kEsc);
    }
    return inner_.ReadKey();
  }
  bool KeyWaiting() override {
    if (escDue_ || --left_ < 0) return escDue_ = true;
    return inner_.KeyWaiting();
  }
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
  long left_ = 0;
  bool escDue_ = false;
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

// (3) RunProgram on the terminal device, kTurns turns at a time.
void BM_RunTerminal(benchmark::State& state) {
  DrainedPty pty;
  auto terminal = OpenOn(pty);
  StopAfter dev(*terminal);
  auto m = std::make_unique<MachineState>(dev);
  LoadCounter(*m);
  pty.ResetFrames();
  for (auto _ : state) {
    dev.Arm(kTurns);
    RunProgram(*m);
  }
  state.counters["turns/s"] = benchmark::Counter(static_cast<double>(kTurns) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(pty.frames()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunTerminal)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// How long a real Esc, typed into the pseudo-terminal during a run at speed 4, takes to stop it.
void BM_EscLatency(benchmark::State& state) {
  DrainedPty pty;
  auto terminal = OpenOn(pty);
  auto m = std::make_unique<MachineState>(*terminal);
  LoadCounter(*m);
  double worstMs = 0;
  for (auto _ : state) {
    std::atomic<Clock::rep> typedAt{0};
    std::thread typist([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      typedAt = Clock::now().time_since_epoch().count();
      const char esc = 27;
      if (write(pty.master(), &esc, 1) != 1) std::perror("write");
    });
    RunProgram(*m);
    const auto stoppedAt = Clock::now().time_since_epoch().count();
    typist.join();
    const double ms = static_cast<double>(stoppedAt - typedAt) / 1e6;
    state.SetIterationTime(ms / 1e3);
    if (ms > worstMs) worstMs = ms;
  }
  state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_EscLatency)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Keeps the counters of every benchmark for the summary. With repetitions each keeps its highest
// value: for a rate the best run (other work on the machine only ever slows a run down), for the
// frame rate and the Esc times the worst.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      auto& kept = values[run.run_name.function_name];
      for (const auto& [name, counter] : run.counters) Keep(kept, name, counter.value);
      if (run.run_name.function_name == "BM_EscLatency") {
        Keep(kept, "mean_ms", run.GetAdjustedRealTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::map<std::string, double>> values;

 private:
  static void Keep(std::map<std::string, double>& kept, const std::string& name, double value) {
    const auto it = kept.find(name);
    if (it == kept.end() || value > it->second) kept[name] = value;
  }
};

void Summary(Collector& c) {
  const double core = c.values["BM_StepCore"]["steps/s"];
  const double scripted = c.values["BM_RunScripted"]["turns/s"];
  const double terminal = c.values["BM_RunTerminal"]["turns/s"];
  const double fps = c.values["BM_RunTerminal"]["frames/s"];
  const double escMean = c.values["BM_EscLatency"]["mean_ms"];
  const double escWorst = c.values["BM_EscLatency"]["worst_ms"];
  auto verdict = [](bool ok) { return ok ? "meets" : "MISSES"; };
  std::printf("\nSummary\n");
  std::printf("  (1) stepping core           %8.1f M steps/s   goal >= 400     %s\n", core / 1e6,
              verdict(core >= 400e6));
  std::printf("  (2) run, scripted device    %8.1f M turns/s   (2)/(1) = %.3f  goal >= 0.1  %s\n",
              scripted / 1e6, scripted / core, verdict(scripted >= 0.1 * core));
  std::printf("  (3) run, terminal on a pty  %8.1f M turns/s   (3)/(2) = %.3f  goal >= 0.8  %s\n",
              terminal / 1e6, terminal / scripted, verdict(terminal >= 0.8 * scripted));
  std::printf("      frames presented        %8.1f per second  goal <= 70      %s\n", fps,
              verdict(fps <= 70));
  std::printf("      Esc to stop             %8.1f ms mean, %.1f ms worst  goal <= 50  %s\n",
              escMean, escWorst, verdict(escWorst <= 50));
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  orv::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  orv::Summary(collector);
  benchmark::Shutdown();
  return 0;
}
