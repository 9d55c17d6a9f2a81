// Programs for the tests of the tools and the grader, written as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "source/assembler.h"
#include "source/program_source.h"

namespace orv::source {

// The program that `source` assembles to; a source with errors fails the test.
inline LoadedProgram AssembledProgram(std::string_view source) {
  const AsmResult r = Assemble(source);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.errors[0].message);
  LoadedProgram l;
  for (const Instruction& ins : r.program) l.program[++l.count] = ins;
  l.labels = r.labels;
  return l;
}

// Binary counting: adds one to the number whose last digit is under the head, carrying to the
// left, and walks back right to that digit; the tape changes on almost every step. For ever as it
// stands; given `done`, the lines to go on with (the first labelled done:) when the carry runs
// into an x.
inline std::string BinaryCounter(std::string_view done = {}) {
  std::string source = "inc:   if 1 carry\n";
  if (!done.empty()) source += "       if x done\n";
  source +=
      "       write 1\n"
      "back:  right\n"
      "       if ' ' units\n"
      "       goto back\n"
      "units: left\n"
      "       goto inc\n"
      "carry: write 0\n"
      "       left\n"
      "       goto inc\n";
  return source + std::string(done);
}

}  // namespace orv::source
