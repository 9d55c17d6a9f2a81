// Running test cases on programs: every program loaded, then every case on every program,
// spread over threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/tur/grading.h"
#include "tools/tur/load_program.h"

namespace orv::tur {

struct ProgramUnderTest {
  std::string name;
  std::unique_ptr<LoadedProgram> loaded;  // none when it did not load
  LoadProblem problem;
};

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
              const GradeOptions& options, unsigned jobs, Context& context,
              const std::function<bool(std::size_t done, std::size_t total)>& waiting);

}  // namespace orv::tur
