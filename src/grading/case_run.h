// Grading a program on a test case: the run, bounded by the case's step limit so that no program
// can keep the grading from ending, and what it did wherever that differs from what the case
// expects. Shared by `tur test` and the page's exercises, so both judge and explain alike.
#pragma once

#include <cstdint>
#include <string>

#include "grading/cases.h"
#include "machine/core/program.h"

namespace orv::grading {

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

// Runs one case on a program that loaded.
CaseResult RunCase(const ProgramTable& program, int16_t count, const TestCase& c,
                   uint64_t defaultLimit);

}  // namespace orv::grading
