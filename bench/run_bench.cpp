// How fast the machine runs, every figure a ratio to the reference interpreter of
// reference_core.h measured in the same run: the bare stepping core, `tur run` in each of its
// forms, and the simulator's speed-4 run on the real terminal device drawing into a
// pseudo-terminal, with its frame rate and the time an Esc takes to stop it.
//
// Each round runs every variant once, the variants taking turns, so that a busy machine slows all
// of them alike; a rate is the best of the rounds, a ratio the median of the rounds' own ratios
// with their spread, the frame rate and the Esc times the worst.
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

uint64_t SecondReference(const BenchProgram& p, uint64_t budget) {
  auto tape = std::make_unique<Tape>(p.StartTape());
  ReferenceRun run;
  if (budget > 0) {
    RunSecondReference<true>(p.program, p.count, *tape, run, budget);
  } else {
    RunSecondReference<false>(p.program, p.count, *tape, run);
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

const Variant* Find(const std::vector<Variant>& vs, const std::string& program,
                    const std::string& name) {
  for (const Variant& v : vs) {
    if (v.program == program && v.name == name) return &v;
  }
  return nullptr;
}

const char* Verdict(bool ok) { return ok ? "meets" : "MISSES"; }

struct Spread {
  double median = 0, lo = 0, hi = 0;
};

// The rate of `v` over the rate of `base` in each round, from that round's two times.
Spread RoundRatios(const Variant& v, const Variant& base) {
  std::vector<double> r;
  for (std::size_t i = 0; i < v.seconds.size(); ++i) {
    r.push_back(base.seconds[i] / v.seconds[i] *
                (static_cast<double>(v.expected) / static_cast<double>(base.expected)));
  }
  std::sort(r.begin(), r.end());
  const std::size_t n = r.size();
  return {n % 2 == 1 ? r[n / 2] : (r[n / 2 - 1] + r[n / 2]) / 2, r.front(), r.back()};
}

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
  programs.push_back(WriteRightLeftLoop());
  programs.push_back(Sweep600());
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
        {p->name, "second reference", [=] { return SecondReference(*p, budget); }, steps, {}});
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

  // Every ratio is taken within a round, from that round's two times, so that a round the
  // machine was busy in slows both sides of it; the median and the spread over the rounds are
  // what the run can claim, not its best round.
  std::printf("%-24s %-24s %12s %10s %16s\n", "program", "variant", "Msteps/s", "vs ref",
              "rounds vs ref");
  for (const Variant& v : variants) {
    const Spread s = RoundRatios(v, *Find(variants, v.program, "reference"));
    std::printf("%-24s %-24s %12.1f %10.3f %7.3f..%.3f\n", v.program.c_str(), v.name.c_str(),
                v.Rate() / 1e6, s.median, s.lo, s.hi);
  }

  std::printf("\nSummary (median of %d rounds, lowest..highest round)\n", rounds);
  auto line = [](const std::string& what, const Spread& s, const char* of, double goal) {
    std::printf("  %-34s %6.3f  %6.3f..%-6.3f of %-14s goal >= %-4.1f %s\n", what.c_str(), s.median,
                s.lo, s.hi, of, goal, Verdict(s.median >= goal));
  };
  for (const auto& p : programs) {
    line("tur run, " + p->name,
         RoundRatios(*Find(variants, p->name, "tur run"), *Find(variants, p->name, "reference")),
         "the reference", p->goal);
  }
  const Variant& plain = *Find(variants, counter.name, "tur run");
  line("--max-steps", RoundRatios(*Find(variants, counter.name, "tur run --max-steps"), plain),
       "the plain run", 0.9);
  line("--detect-loops",
       RoundRatios(*Find(variants, counter.name, "tur run --detect-loops"), plain), "the plain run",
       0.8);
  if (onScreen) {
    line("speed 4 on a pty", RoundRatios(*Find(variants, counter.name, "speed 4 on a pty"), plain),
         "tur run", 0.7);
    const TerminalTimes t = MeasureTerminal(*programs[1], 20);
    std::printf("  frames presented                   %6.1f a second            goal <= 70   %s\n",
                t.framesPerSecond, Verdict(t.framesPerSecond <= 70));
    std::printf("  Esc to stop                        %6.1f ms mean, %.1f worst  goal <= 50   %s\n",
                t.escMeanMs, t.escWorstMs, Verdict(t.escWorstMs <= 50));
  }
  return 0;
}
