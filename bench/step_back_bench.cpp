// Stepping back through a long run: the decimal counter from 00000000 to 99999999 (1 177 777 814
// steps) run on the threaded core in batches of the terminal's size, told to a RunHistory after
// each batch, against the same run without it; then the time to put the machine at steps picked
// at random over the whole run, and the memory the history holds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench_programs.h"
#include "machine/core/run_history.h"
#include "machine/core/threaded_core.h"

namespace orv::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The batch of a speed-4 run on the terminal.
constexpr uint64_t kBatch = uint64_t{1} << 17;

// The run in batches; with a history, told each batch's end. The steps it took.
uint64_t RunInBatches(ThreadedProgram& program, const BenchProgram& p, RunHistory* history) {
  auto m = std::make_unique<MachineAt>();
  m->tape = p.StartTape();
  if (history) history->Start(p.program, p.count, *m);
  uint64_t steps = 0;
  for (;;) {
    CoreRun run;
    run.pc = m->pc;
    run.head = m->head;
    run.budget = kBatch;
    const CoreStop stop = RunThreaded<CoreMode{.budget = true}>(program, m->tape, run);
    m->pc = run.pc;
    m->head = run.head;
    steps += run.steps;
    if (history) history->Reached(steps, *m);
    if (stop != CoreStop::kBudget) return steps;
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace
}  // namespace orv::bench

int main(int argc, char** argv) {
  using namespace orv;
  using namespace orv::bench;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
      return 2;
    }
  }
  auto p = DecimalCounter();
  p->tape = "00000000";
  ThreadedProgram program(p->program, p->count);
  RunHistory history;

  // The variants take turns; each round's ratio from its own two times.
  std::vector<double> plain, recorded, ratios;
  uint64_t steps = 0;
  for (int r = 0; r < rounds; ++r) {
    auto start = Clock::now();
    steps = RunInBatches(program, *p, nullptr);
    plain.push_back(Since(start));
    start = Clock::now();
    if (RunInBatches(program, *p, &history) != steps) {
      std::printf("the recorded run took other steps\n");
      return 1;
    }
    recorded.push_back(Since(start));
    ratios.push_back(plain.back() / recorded.back());
  }
  std::printf("run of %llu steps: %.0f ms plain, %.0f ms recorded (medians of %d rounds)\n",
              static_cast<unsigned long long>(steps), Median(plain) * 1e3, Median(recorded) * 1e3,
              rounds);
  std::printf("recorded run vs plain:   %.3f median, %.3f..%.3f over the rounds\n", Median(ratios),
              *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));

  // Steps at random over the run, and the last few before its end, where the replay is longest.
  std::mt19937_64 rng(1);
  std::vector<uint64_t> targets;
  for (int i = 0; i < 300; ++i) {
    targets.push_back(std::uniform_int_distribution<uint64_t>(0, history.last())(rng));
  }
  for (uint64_t k = 1; k <= 5; ++k) targets.push_back(history.last() - k);
  std::vector<double> ms;
  uint64_t check = 0;
  for (const uint64_t s : targets) {
    const auto start = Clock::now();
    const MachineAt at = history.At(s);
    ms.push_back(Since(start) * 1e3);
    check += static_cast<uint64_t>(at.pc + at.head);
  }
  std::printf("a step of the run:       %.2f ms median, %.2f ms worst of %zu   goal <= 50   %s\n",
              Median(ms), *std::max_element(ms.begin(), ms.end()), ms.size(),
              *std::max_element(ms.begin(), ms.end()) <= 50 ? "meets" : "MISSES");
  std::printf(
      "memory:                  %zu checkpoints of %zu bytes, %.2f MB, %llu steps apart"
      " (room for %zu) [%llu]\n",
      history.checkpoints(), sizeof(MachineAt) + sizeof(uint64_t),
      static_cast<double>(history.capacity() * (sizeof(MachineAt) + sizeof(uint64_t))) / 1e6,
      static_cast<unsigned long long>(history.spacing()), history.capacity(),
      static_cast<unsigned long long>(check % 10));
  return 0;
}
