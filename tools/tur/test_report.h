// The reports of `tur test`: a table for a person, TAP for a test harness and JUnit XML for the
// autograders and CI systems that read it.
#pragma once

#include <string>
#include <string_view>

#include "tools/tur/grader.h"
#include "tools/tur/grading.h"

namespace orv::tur {

struct Totals {
  std::size_t passed = 0;
  std::size_t failed = 0;
  bool unreadable = false;  // a program could not be read: the command's exit status is 2
};
Totals Count(const Grading& g);

struct ReportOptions {
  // A failed case on one line, as a teacher grading many programs wants it; otherwise each is
  // followed by what went wrong and the command line that shows it.
  bool brief = false;
  GradeOptions grade;  // as the grading ran, for the command lines
};

// Each failing case, the programs that did not load, then a row per program and the last line "N
// passed, N failed".
std::string TableReport(std::string_view casesName, const std::vector<TestCase>& cases,
                        const Grading& g, const ReportOptions& report = {});

// Test Anything Protocol, version 13: a test point per case, program by program.
std::string TapReport(std::string_view casesName, const std::vector<TestCase>& cases,
                      const Grading& g);

// JUnit XML: a test suite per program, a test case per case.
std::string JunitReport(std::string_view casesName, const std::vector<TestCase>& cases,
                        const Grading& g, const ReportOptions& report = {});

}  // namespace orv::tur
