// Programs for the tools' tests, written as text.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "tools/tur/assembler.h"
#include "tools/tur/program_source.h"

namespace orv::tur {

// The program that `source` assembles to; a source with errors fails the test.
inline LoadedProgram AssembledProgram(std::string_view source) {
  const AsmResult r = Assemble(source);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.errors[0].message);
  LoadedProgram l;
  for (const Instruction& ins : r.program) l.program[++l.count] = ins;
  return l;
}

}  // namespace orv::tur
