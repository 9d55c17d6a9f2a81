// Grading a program on a test case: the run, bounded by the case's step limit so that no program
// can keep the grading from ending and watched for an exact loop, and what it did wherever that
// differs from what the case expects, in words a student can act on. Shared by `tur test` and the
// page's exercises, so both judge and explain alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grading/cases.h"
#include "machine/core/program.h"
#include "machine/core/run_end.h"

namespace orv::grading {

// The step limit of a case that does not set its own.
constexpr uint64_t kDefaultCaseLimit = 100'000'000;

struct GradeOptions {
  uint64_t defaultLimit = kDefaultCaseLimit;
  // Every run is watched for a state that comes back, so that a program caught in a loop is told
  // so at once, not after the whole step limit. Off, only a case that expects never halts is.
  bool detectLoops = true;
};

// A tape the case checks and the run left otherwise: both texts from the same cell on, so that
// they stand one above the other.
struct TapeDifference {
  int from = 0;
  std::string expected;  // CP437
  std::string got;       // CP437
  int firstCell = 0;     // the first cell where they differ
};

struct CaseResult {
  bool passed = false;
  // The program could not be run at all: it did not load, or its source has errors.
  bool error = false;
  // What the run did, for a case that failed, on one line: `"HALT," after 22 steps, tape "1111"`.
  std::string got;
  uint64_t steps = 0;
  double seconds = 0;

  // The facts behind `got`, for the longer feedback of a case that failed.
  RunEnd end = RunEnd::kEmpty;
  std::string ending;  // `"HALT," after 22 steps`, `never halts: instructions 3–5 repeat ...`
  int16_t head = 0;    // where the run left them (for a loop: at the first step of the cycle)
  int16_t pc = 0;
  std::optional<TapeDifference> tape;  // the tape the case checks, when it is not as expected
  std::string written;                 // the written part, when the case checks no tape
  int writtenFrom = 0;                 // its first cell (0: the tape is blank)
};

// Runs one case on a program that loaded.
CaseResult RunCase(const ProgramTable& program, int16_t count, const TestCase& c,
                   const GradeOptions& options = {});

// What went wrong in a case that failed, a line each, unindented: the ending, the expected and
// the got tape one above the other with the first cell that differs marked under it by its number
// and a caret, and the head and the pc side by side, each with what was expected when it differs.
std::vector<std::string> Explanation(const TestCase& c, const CaseResult& r);

}  // namespace orv::grading
