// Running test cases on programs: every case on every program, spread over threads, each run
// bounded by its step limit so that no program can keep the grading from ending.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/tur/cases.h"
#include "tools/tur/program_source.h"

namespace orv::tur {

// The step limit of a case that does not set its own.
constexpr uint64_t kDefaultCaseLimit = 100'000'000;

struct CaseResult {
  bool passed = false;
  // The program could not be run at all: it did not load, or its source has errors.
  bool error = false;
  // What the run did, for a case that failed: `"HALT," after 22 steps, tape "1111"`.
  std::string got;
  uint64_t steps = 0;
  double seconds = 0;
};

struct ProgramUnderTest {
  std::string name;
  std::unique_ptr<LoadedProgram> loaded;  // none when it did not load
  LoadProblem problem;
};

// Runs one case on a program that loaded.
CaseResult RunCase(const LoadedProgram& program, const TestCase& c, uint64_t defaultLimit);

struct Grading {
  std::vector<ProgramUnderTest> programs;
  std::vector<std::vector<CaseResult>> results;  // [program][case], in the order given
  bool complete = true;
};

// Loads the programs and runs every case on each over `jobs` threads. While it waits, the calling
// thread calls `waiting(done, total)` a few times a second with the cases run so far; when that
// returns false, no more cases are started, and the grading ends once those under way have, with
// `complete` false.
Grading Grade(const std::vector<std::string>& names, const std::vector<TestCase>& cases,
              uint64_t defaultLimit, unsigned jobs, Context& context,
              const std::function<bool(std::size_t done, std::size_t total)>& waiting);

}  // namespace orv::tur
