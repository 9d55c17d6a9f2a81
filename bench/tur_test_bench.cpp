// How fast `tur test` grades a class, and how well it spreads over the cores, in one run.
//
// The class: 1000 submissions of the decimal counter of the examples, each graded on 20 cases.
// Seven in ten are the right program; the others have one instruction changed at random, as a
// student's slip would, so that they halt with the wrong tape, run off it, loop for ever or run
// to the step limit. The whole command runs once for each number of jobs, from 1 to every core,
// the numbers taking turns over a few rounds; each time is the best of its rounds, and the
// speed-up is the time with one job over the time with N.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "counter_cases.h"
#include "files/store/posix_file_system.h"
#include "files/store/program_file.h"
#include "source/program_source.h"
#include "tools/tur/tur_cli.h"

namespace {

using namespace orv;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPrograms = 1000;
constexpr int kRounds = 3;
constexpr const char* kLimit = "1000000";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The class, written into `dir`; returns the file names.
std::vector<std::string> WriteClass(const fs::path& dir) {
  auto right = std::make_unique<ProgramTable>();
  int16_t count = 0;
  if (!source::LoadRecords(ReadAll(std::string(ORV_EXAMPLES_DIR) + "/decimal.tur"), *right, count)
           .empty()) {
    std::cerr << "cannot load decimal.tur\n";
    std::exit(2);
  }
  std::mt19937 random(2999);
  PosixFileSystem files;
  std::vector<std::string> names;
  for (int i = 0; i < kPrograms; ++i) {
    auto program = std::make_unique<ProgramTable>(*right);
    if (random() % 10 >= 7) {
      Instruction& ins = (*program)[1 + static_cast<int>(random() % static_cast<unsigned>(count))];
      switch (random() % 3) {
        case 0: ins.op = static_cast<uint8_t>(random() % 6); break;
        case 1: ins.symbol = static_cast<uint8_t>("0123456789 "[random() % 11]); break;
        default: ins.target = static_cast<int16_t>(1 + random() % static_cast<unsigned>(count));
      }
    }
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about a literal put in front
    // of a temporary string.
    std::string file = "s";
    file += std::to_string(1000 + i);
    file += ".tur";
    const std::string name = (dir / file).string();
    if (WriteProgramFile(files, name, *program, count) != SaveOutcome::kSaved) {
      std::cerr << "cannot write " << name << "\n";
      std::exit(2);
    }
    names.push_back(name);
  }
  return names;
}

struct Grading {
  explicit Grading(unsigned j) : jobs(j) {}
  unsigned jobs;
  double best = 1e300;
  std::string out;
};

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  return one;
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("tur-test-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string cases = (dir / "cases").string();
  std::ofstream(cases) << bench::kCounterCases << bench::kCounterCasesAtTheEnds;
  const std::vector<std::string> programs = WriteClass(dir);

  const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
  std::vector<Grading> gradings;
  for (unsigned jobs = 1; jobs < cores; jobs *= 2) gradings.emplace_back(jobs);
  gradings.emplace_back(cores);

  const double loadBefore = LoadAverage();
  for (int round = 0; round < kRounds; ++round) {
    for (Grading& g : gradings) {
      std::vector<std::string> args = {"test",        "-j",   std::to_string(g.jobs),
                                       "--max-steps", kLimit, cases};
      args.insert(args.end(), programs.begin(), programs.end());
      PosixFileSystem fs;
      std::ostringstream out, err;
      const auto start = Clock::now();
      const int status = tur::TurMain(args, out, err, fs);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (status != tur::kExitNotHalted || !err.str().empty()) {
        std::cerr << "tur test ended with " << status << ": " << err.str();
        return 1;
      }
      if (!gradings[0].out.empty() && out.str() != gradings[0].out) {
        std::cerr << "-j " << g.jobs << " reported otherwise than -j 1\n";
        return 1;
      }
      g.out = out.str();
      g.best = std::min(g.best, seconds);
    }
  }
  const double loadAfter = LoadAverage();
  fs::remove_all(dir);

  const std::string& report = gradings[0].out;
  const std::string last = report.substr(report.rfind('\n', report.size() - 2) + 1);
  std::printf("%d programs x 20 cases, --max-steps %s: %s", kPrograms, kLimit, last.c_str());
  std::printf("%u cores; load average %.1f before, %.1f after; best of %d rounds\n\n", cores,
              loadBefore, loadAfter, kRounds);
  std::printf("%6s %10s %12s %10s %12s\n", "jobs", "seconds", "cases/s", "speed-up", "per job");
  for (const Grading& g : gradings) {
    const double speedUp = gradings[0].best / g.best;
    std::printf("%6u %10.3f %12.0f %10.2f %12.2f\n", g.jobs, g.best, kPrograms * 20 / g.best,
                speedUp, speedUp / g.jobs);
  }
  return 0;
}
