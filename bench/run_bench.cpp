// How fast the machine runs, every figure a ratio to the reference interpreter of
// reference_core.h measured in the same run: the bare stepping core, `tur run` in each of its
// forms, and the simulator's speed-4 run on the real terminal device drawing into a
// pseudo-terminal, with its frame rate and the time an Esc takes to stop it.
//
// Each round runs every variant once, the variants taking turns, so that a busy machine slows all
// of them alike; each figure is the best of the rounds (other work on the machine only ever slows
// a run down), the frame rate and the Esc times the worst.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_programs.h"
#include "machine/core/step_core.h"
#include "reference_core.h"
#include "screen_bench.h"
#include "tools/tur/grading.h"

namespace orv::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Variant {
  std::string program;
  std::string name;
  std::function<uint64_t()> run;  // the steps it took
  uint64_t expected = 0;          // the reference's steps
  std::vector<double> seconds;
  double Best() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double Rate() const { return static_cast<double>(expected) / Best(); }
};

uint64_t Reference(const BenchProgram& p, uint64_t budget) {
  auto tape = std::make_unique<Tape>(p.StartTape());
  ReferenceRun run;
  if (budget > 0) {
    RunReference<true>(p.program, p.count, *tape, run, budget);
  } else {
    RunReference<false>(p.program, p.count, *tape, run);
  }
  return run.steps;
}

// StepCore in the plainest loop that stops where the run loop stops.
uint64_t BareStepCore(const BenchProgram& p, uint64_t budget) {
  auto tape = std::make_unique<Tape>(p.StartTape());
  int16_t pc = 1, head = kStartHead;
  const uint64_t limit = budget > 0 ? budget : UINT64_MAX;
  uint64_t steps = 0;
  while (pc <= p.count && steps < limit) {
    ++steps;
    if (StepCore(p.program, *tape, head, pc)) break;
  }
  return steps;
}

// What `tur run` does once the file is loaded.
uint64_t TurRun(const BenchProgram& p, const tur::RunOptions& options) {
  auto s = std::make_unique<tur::MachineRun>();
  s->tape = p.StartTape();
  return tur::RunMachine(p.program, p.count, *s, options).steps;
}

tur::RunOptions Limited(uint64_t budget) {
  tur::RunOptions o;
  if (budget > 0) o.maxSteps = budget;
  return o;
}

// A counter stopped by --max-steps this long before it would halt.
constexpr uint64_t kCounterLimit = 100'000'000;

struct Figures {
  double reference = 0, tur = 0;
};

const Variant* Find(const std::vector<Variant>& vs, const std::string& program,
                    const std::string& name) {
  for (const Variant& v : vs) {
    if (v.program == program && v.name == name) return &v;
  }
  return nullptr;
}

const char* Verdict(bool ok) { return ok ? "meets" : "MISSES"; }

}  // namespace
}  // namespace orv::bench

int main(int argc, char** argv) {
  using namespace orv;
  using namespace orv::bench;
  int rounds = 5;
  bool screen = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--no-screen") == 0) {
      screen = false;
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N] [--no-screen]\n", argv[0]);
      return 2;
    }
  }

  std::vector<std::unique_ptr<BenchProgram>> programs;
  programs.push_back(DecimalCounter());
  programs.push_back(FiveInstructionLoop());
  programs.push_back(FullTable());
  programs.push_back(BusyBeaverLoop());
  const BenchProgram& counter = *programs[0];

  std::vector<Variant> variants;
  for (const auto& owned : programs) {
    const BenchProgram* p = owned.get();
    const uint64_t budget = p->budget;
    const uint64_t steps = Reference(*p, budget);
    variants.push_back({p->name, "reference", [=] { return Reference(*p, budget); }, steps, {}});
    variants.push_back(
        {p->name, "StepCore loop", [=] { return BareStepCore(*p, budget); }, steps, {}});
    variants.push_back(
        {p->name, "tur run", [=] { return TurRun(*p, Limited(budget)); }, steps, {}});
  }
  const uint64_t counterSteps = variants[0].expected;
  variants.push_back({counter.name,
                      "tur run --max-steps",
                      [&] { return TurRun(counter, Limited(kCounterLimit)); },
                      kCounterLimit,
                      {}});
  tur::RunOptions detecting;
  detecting.detectLoops = true;
  variants.push_back({counter.name,
                      "tur run --detect-loops",
                      [&] { return TurRun(counter, detecting); },
                      counterSteps,
                      {}});
  std::unique_ptr<ScreenBench> onScreen;
  if (screen) {
    onScreen = std::make_unique<ScreenBench>(counter);
    variants.push_back(
        {counter.name, "speed 4 on a pty", [&] { return onScreen->Run(); }, counterSteps, {}});
  }

  for (int round = 0; round < rounds; ++round) {
    for (Variant& v : variants) {
      const auto start = Clock::now();
      const uint64_t steps = v.run();
      v.seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      if (steps != v.expected) {
        std::printf("%s, %s: %llu steps instead of %llu\n", v.program.c_str(), v.name.c_str(),
                    static_cast<unsigned long long>(steps),
                    static_cast<unsigned long long>(v.expected));
        return 1;
      }
    }
  }

  std::printf("%-24s %-24s %12s %10s %16s\n", "program", "variant", "Msteps/s", "vs ref",
              "rounds vs ref");
  for (const Variant& v : variants) {
    const Variant* ref = Find(variants, v.program, "reference");
    // Each round's ratio too, from the round's own two times: the spread within the run.
    double lo = 1e300, hi = 0;
    for (std::size_t r = 0; r < v.seconds.size(); ++r) {
      const double ratio = ref->seconds[r] / v.seconds[r] *
                           (static_cast<double>(v.expected) / static_cast<double>(ref->expected));
      lo = std::min(lo, ratio);
      hi = std::max(hi, ratio);
    }
    std::printf("%-24s %-24s %12.1f %10.3f %7.3f..%.3f\n", v.program.c_str(), v.name.c_str(),
                v.Rate() / 1e6, v.Rate() / ref->Rate(), lo, hi);
  }

  std::printf("\nSummary (best of %d rounds)\n", rounds);
  for (const auto& p : programs) {
    const double ratio =
        Find(variants, p->name, "tur run")->Rate() / Find(variants, p->name, "reference")->Rate();
    const double goal = p->counterLike ? 1.3 : 0.9;
    std::printf("  tur run, %-22s %6.3f of the reference   goal >= %.1f  %s\n",
                (p->name + ":").c_str(), ratio, goal, Verdict(ratio >= goal));
  }
  const double plain = Find(variants, counter.name, "tur run")->Rate();
  const double limited = Find(variants, counter.name, "tur run --max-steps")->Rate() / plain;
  const double detected = Find(variants, counter.name, "tur run --detect-loops")->Rate() / plain;
  std::printf("  --max-steps                      %6.3f of the plain run   goal >= 0.9  %s\n",
              limited, Verdict(limited >= 0.9));
  std::printf("  --detect-loops                   %6.3f of the plain run   goal >= 0.7  %s\n",
              detected, Verdict(detected >= 0.7));
  if (onScreen) {
    const double drawn = Find(variants, counter.name, "speed 4 on a pty")->Rate() / plain;
    std::printf(
        "  speed 4 on a pty                 %6.3f of tur run         goal >= 0.3  %s"
        " (moonshot 0.6: %s)\n",
        drawn, Verdict(drawn >= 0.3), Verdict(drawn >= 0.6));
    const TerminalTimes t = MeasureTerminal(*programs[1], 20);
    std::printf("  frames presented                 %6.1f a second            goal <= 70   %s\n",
                t.framesPerSecond, Verdict(t.framesPerSecond <= 70));
    std::printf("  Esc to stop                      %6.1f ms mean, %.1f worst  goal <= 50   %s\n",
                t.escMeanMs, t.escWorstMs, Verdict(t.escWorstMs <= 50));
  }
  return 0;
}
