// What watching every run for a loop costs `tur test`, against the same cases run without the
// watch, in one run of this program.
//
// Three loads, each of cases that a right program passes, so that both forms take every step:
// - long: the decimal counter of the examples counting from 0000000 to 9999999 (about 118 million
//   steps), where the watch's cost per step shows;
// - class: the cases of tur_test_bench that the counter passes (from one step to some hundred
//   thousand each), graded 2000 times, where what the watch costs to set up at every case adds;
// - exercises: every exercise's model solution on its cases, 50 times over: runs of a few steps
//   to a few million (the longest inputs that fit), as a course's grading has them.
// The two forms take turns, round after round; each round gives one ratio of the watched time to
// the plain one, and the figures are the lowest, the median and the highest of those ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "counter_cases.h"
#include "grading/case_run.h"
#include "grading/cases.h"
#include "source/assembler.h"
#include "source/program_source.h"

namespace {

using namespace orv;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 11;
constexpr int kClassRepeats = 2000;
constexpr int kExerciseRepeats = 50;

constexpr const char* kLongCases =
    "\"0000000\" limit 1000000000 -> halt, tape \"9999999\", head 506\n";

// A program and the cases it passes.
struct Graded {
  std::unique_ptr<ProgramTable> program = std::make_unique<ProgramTable>();
  int16_t count = 0;
  std::vector<grading::TestCase> cases;
};

struct Load {
  const char* name;
  std::vector<Graded> graded;
  int repeats;
  std::vector<double> ratios;
  uint64_t steps = 0;
  std::size_t runs = 0;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    std::exit(2);
  }
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<grading::TestCase> CasesOf(const std::string& text) {
  grading::CasesFile f = grading::ReadCases(text);
  if (!f.errors.empty()) {
    std::cerr << "bad cases: " << f.errors[0].message << "\n";
    std::exit(2);
  }
  return f.cases;
}

Graded Counter(const char* cases) {
  Graded g;
  if (!source::LoadRecords(ReadAll(std::string(ORV_EXAMPLES_DIR) + "/decimal.tur"), *g.program,
                           g.count)
           .empty()) {
    std::cerr << "cannot load decimal.tur\n";
    std::exit(2);
  }
  g.cases = CasesOf(cases);
  return g;
}

// Every exercise's model solution with its cases.
std::vector<Graded> Exercises() {
  std::vector<Graded> all;
  std::vector<std::filesystem::path> cases;
  for (const auto& e : std::filesystem::directory_iterator(ORV_EXERCISES_DIR)) {
    if (e.path().extension() == ".cases") cases.push_back(e.path());
  }
  std::sort(cases.begin(), cases.end());
  for (const auto& path : cases) {
    Graded g;
    const auto model = path.parent_path() / "solutions" / (path.stem().string() + ".txt");
    const source::AsmResult r = source::Assemble(ReadAll(model.string()));
    if (!r.ok()) {
      std::cerr << model << ": " << r.errors[0].message << "\n";
      std::exit(2);
    }
    for (const Instruction& ins : r.program) (*g.program)[++g.count] = ins;
    g.cases = CasesOf(ReadAll(path.string()));
    all.push_back(std::move(g));
  }
  return all;
}

// Seconds to grade every case `repeats` times; every case must pass.
double Time(Load& load, bool watched) {
  grading::GradeOptions options;
  options.detectLoops = watched;
  uint64_t steps = 0;
  std::size_t runs = 0;
  const auto start = Clock::now();
  for (int r = 0; r < load.repeats; ++r) {
    for (const Graded& g : load.graded) {
      for (const grading::TestCase& c : g.cases) {
        const grading::CaseResult result = grading::RunCase(*g.program, g.count, c, options);
        if (!result.passed) {
          std::cerr << load.name << ": a case failed: " << result.got << "\n";
          std::exit(1);
        }
        steps += result.steps;
        ++runs;
      }
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  load.steps = steps;
  load.runs = runs;
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  std::vector<Load> loads(3);
  loads[0].name = "long";
  loads[0].graded.push_back(Counter(kLongCases));
  loads[0].repeats = 1;
  loads[1].name = "class";
  loads[1].graded.push_back(Counter(bench::kCounterCases));
  loads[1].repeats = kClassRepeats;
  loads[2].name = "exercises";
  loads[2].graded = Exercises();
  loads[2].repeats = kExerciseRepeats;
  for (int round = 0; round < kRounds; ++round) {
    for (Load& load : loads) {
      // Which form goes first changes from round to round, so that neither always follows the
      // other into a warm cache or a busy moment.
      const bool watchedFirst = round % 2 == 0;
      const double a = Time(load, watchedFirst);
      const double b = Time(load, !watchedFirst);
      load.ratios.push_back(watchedFirst ? a / b : b / a);
    }
  }
  std::printf("watched / plain time, %d rounds (the watch costs at most 10 %%: ratio <= 1.10)\n",
              kRounds);
  std::printf("%-10s %8s %14s %8s %8s %8s\n", "load", "runs", "steps a round", "lowest", "median",
              "highest");
  bool meets = true;
  for (const Load& load : loads) {
    const double median = Median(load.ratios);
    meets = meets && median <= 1.10;
    std::printf("%-10s %8zu %14llu %8.3f %8.3f %8.3f\n", load.name, load.runs,
                static_cast<unsigned long long>(load.steps),
                *std::min_element(load.ratios.begin(), load.ratios.end()), median,
                *std::max_element(load.ratios.begin(), load.ratios.end()));
  }
  std::printf("goal (median <= 1.10): %s\n", meets ? "meets" : "misses");
  return 0;
}
