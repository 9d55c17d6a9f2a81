// What watching every run for a loop costs `tur test`, against the same cases run without the
// watch, in one run of this program.
//
// Two loads, each a case that a right program passes, so that both forms take every step:
// - long: the decimal counter of the examples counting from 0000000 to 9999999 (about 118 million
//   steps), where the watch's cost per step shows;
// - class: the cases of tur_test_bench that the counter passes (from one step to some hundred
//   thousand each), graded 2000 times, where what the watch costs to set up at every case adds.
// The two forms take turns, round after round; each round gives one ratio of the watched time to
// the plain one, and the figures are the lowest, the median and the highest of those ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "grading/case_run.h"
#include "grading/cases.h"
#include "tools/tur/program_source.h"

namespace {

using namespace orv;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 11;
constexpr int kClassRepeats = 2000;

constexpr const char* kLongCases =
    "\"0000000\" limit 1000000000 -> halt, tape \"9999999\", head 506\n";
constexpr const char* kClassCases =
    "blank -> halt, tape \"9\", head 500\n"
    "\"0\" -> halt, tape \"9\"\n"
    "\"5\" -> halt, tape \"9\"\n"
    "\"9\" -> halt, tape \"9\"\n"
    "\"00\" -> halt, tape \"99\", head 501\n"
    "\"09\" -> halt, tape \"99\"\n"
    "\"50\" -> halt, tape \"99\"\n"
    "\"77\" -> halt, tape \"99\"\n"
    "\"98\" -> halt, tape \"99\"\n"
    "\"000\" -> halt, tape \"999\", head 502\n"
    "\"123\" -> halt, tape \"999\"\n"
    "\"600\" -> halt, tape \"999\"\n"
    "\"990\" -> halt, tape \"999\"\n"
    "\"0000\" -> halt, tape \"9999\", head 503\n"
    "\"0123\" -> halt, tape \"9999\"\n"
    "\"1000\" -> halt, tape \"9999\"\n"
    "\"3210\" -> halt, tape \"9999\"\n"
    "\"4567\" -> halt, tape \"9999\"\n";

struct Load {
  const char* name;
  std::vector<grading::TestCase> cases;
  int repeats;
  std::vector<double> ratios;
  uint64_t steps = 0;
};

std::vector<grading::TestCase> CasesOf(const char* text) {
  grading::CasesFile f = grading::ReadCases(text);
  if (!f.errors.empty()) {
    std::cerr << "bad cases: " << f.errors[0].message << "\n";
    std::exit(2);
  }
  return f.cases;
}

// Seconds to grade every case `repeats` times; every case must pass.
double Time(const ProgramTable& program, int16_t count, Load& load, bool watched) {
  grading::GradeOptions options;
  options.detectLoops = watched;
  uint64_t steps = 0;
  const auto start = Clock::now();
  for (int r = 0; r < load.repeats; ++r) {
    for (const grading::TestCase& c : load.cases) {
      const grading::CaseResult result = grading::RunCase(program, count, c, options);
      if (!result.passed) {
        std::cerr << load.name << ": a case failed: " << result.got << "\n";
        std::exit(1);
      }
      steps += result.steps;
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  load.steps = steps;
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  std::ifstream in(std::string(ORV_EXAMPLES_DIR) + "/decimal.tur", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  auto program = std::make_unique<ProgramTable>();
  int16_t count = 0;
  if (!tur::LoadRecords(bytes, *program, count).empty()) {
    std::cerr << "cannot load decimal.tur\n";
    return 2;
  }
  std::vector<Load> loads;
  loads.push_back({"long", CasesOf(kLongCases), 1, {}});
  loads.push_back({"class", CasesOf(kClassCases), kClassRepeats, {}});
  for (int round = 0; round < kRounds; ++round) {
    for (Load& load : loads) {
      // Which form goes first changes from round to round, so that neither always follows the
      // other into a warm cache or a busy moment.
      const bool watchedFirst = round % 2 == 0;
      const double a = Time(*program, count, load, watchedFirst);
      const double b = Time(*program, count, load, !watchedFirst);
      load.ratios.push_back(watchedFirst ? a / b : b / a);
    }
  }
  std::printf("watched / plain time, %d rounds (the watch costs at most 10 %%: ratio <= 1.10)\n",
              kRounds);
  std::printf("%-6s %14s %8s %8s %8s\n", "load", "steps a round", "lowest", "median", "highest");
  bool meets = true;
  for (const Load& load : loads) {
    const double median = Median(load.ratios);
    meets = meets && median <= 1.10;
    std::printf("%-6s %14llu %8.3f %8.3f %8.3f\n", load.name,
                static_cast<unsigned long long>(load.steps),
                *std::min_element(load.ratios.begin(), load.ratios.end()), median,
                *std::max_element(load.ratios.begin(), load.ratios.end()));
  }
  std::printf("goal (median <= 1.10): %s\n", meets ? "meets" : "misses");
  return 0;
}
