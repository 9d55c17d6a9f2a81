// How fast `tur run` goes, against the bare stepping core on the same program, in one run.
//
// The program is the decimal counter of the examples on the tape 00000000: it counts to 99999999
// and halts after 1 177 777 814 steps (loop detection, being slower, counts one digit less). Each
// figure is the best of a few rounds, the variants taking turns, so that a busy machine slows all
// of them alike; the ratios of the speeds are what to compare.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "files/store/posix_file_system.h"
#include "files/store/program_file.h"
#include "machine/core/step_core.h"
#include "tools/tur/runner.h"
#include "tools/tur/tur_cli.h"

namespace {

using namespace orv;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
const std::string kProgram = std::string(ORV_EXAMPLES_DIR) + "/decimal.tur";
constexpr std::string_view kTape = "00000000";
constexpr std::string_view kShortTape = "0000000";

struct Loaded {
  ProgramTable program{};
  int16_t count = 0;
};

tur::MachineRun StartState(std::string_view tape = kTape) {
  tur::MachineRun s;
  for (std::size_t i = 0; i < tape.size(); ++i) s.tape[500 + i] = static_cast<uint8_t>(tape[i]);
  return s;
}

// The reference: the core in the plainest loop that still stops where the run loop stops.
uint64_t BareCore(const Loaded& l) {
  tur::MachineRun s = StartState();
  int16_t pc = 1, head = s.head;
  uint64_t steps = 0;
  while (pc <= l.count) {
    ++steps;
    if (StepCore(l.program, s.tape, head, pc)) break;
  }
  return steps;
}

uint64_t Runner(const Loaded& l, bool detect, std::string_view tape) {
  tur::MachineRun s = StartState(tape);
  tur::RunOptions options;
  options.detectLoops = detect;
  return tur::RunMachine(l.program, l.count, s, options).steps;
}

// The whole command, from loading the file to printing the result ("HALT, N steps, ...").
uint64_t Command() {
  PosixFileSystem fs;
  std::ostringstream out, err;
  if (tur::TurMain({"run", kProgram, "--tape", std::string(kTape)}, out, err, fs) != 0) {
    std::cerr << err.str();
    return 0;
  }
  return std::stoull(out.str().substr(out.str().find(' ') + 1));
}

struct Variant {
  const char* name;
  std::function<uint64_t()> run;
  uint64_t expected = 0;
  double best = 1e300;
  double speed() const { return static_cast<double>(expected) / best; }
};

}  // namespace

int main() {
  auto l = std::make_unique<Loaded>();
  PosixFileSystem fs;
  CharSet alphabet;
  if (ReadProgramFile(fs, kProgram, LoadMode::kLoad, 0, l->program, alphabet, l->count) !=
      LoadOutcome::kLoaded) {
    std::cerr << "cannot load " << kProgram << "\n";
    return 2;
  }
  const uint64_t total = BareCore(*l);
  const uint64_t shortTotal = Runner(*l, false, kShortTape);
  Variant variants[] = {
      {"bare StepCore loop", [&] { return BareCore(*l); }, total},
      {"RunMachine", [&] { return Runner(*l, false, kTape); }, total},
      {"tur run (whole command)", [&] { return Command(); }, total},
      {"RunMachine, detecting loops", [&] { return Runner(*l, true, kShortTape); }, shortTotal},
  };
  for (int round = 0; round < kRounds; ++round) {
    for (Variant& v : variants) {
      const auto start = Clock::now();
      const uint64_t steps = v.run();
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (steps != v.expected) {
        std::printf("%s ran %llu steps instead of %llu\n", v.name,
                    static_cast<unsigned long long>(steps),
                    static_cast<unsigned long long>(v.expected));
        return 1;
      }
      v.best = std::min(v.best, seconds);
    }
  }
  std::printf("decimal.tur, tape %s: %llu steps (tape %s: %llu), best of %d rounds\n\n",
              std::string(kTape).c_str(), static_cast<unsigned long long>(total),
              std::string(kShortTape).c_str(), static_cast<unsigned long long>(shortTotal),
              kRounds);
  std::printf("%-30s %14s %12s\n", "", "Msteps/s", "vs core");
  const double core = variants[0].speed();
  for (const Variant& v : variants) {
    std::printf("%-30s %14.1f %12.3f\n", v.name, v.speed() / 1e6, v.speed() / core);
  }
  return 0;
}
