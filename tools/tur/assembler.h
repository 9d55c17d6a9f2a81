// Reading a program written as text: one instruction per line in the listing's words, with
// optional instruction numbers, labels and # comments. The reverse of the program listing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "machine/core/program.h"

namespace orv::tur {

// The most instructions a program file may hold: the simulator's table, which loading fills up
// to its last slot.
constexpr int kLoadableInstructions = ProgramCapacity;

// Something the assembler could not read (an error) or could read but would not run as written
// (a warning), at a line and column counted from 1 in characters, not bytes.
struct SourceNote {
  int line = 0;
  int column = 0;
  std::string message;  // UTF-8
};

struct AsmResult {
  std::vector<Instruction> program;  // instruction 1 first; fields a kind does not use are zero
  std::vector<SourceNote> errors;
  std::vector<SourceNote> warnings;
  bool ok() const { return errors.empty(); }
};

// Reads a whole source text (UTF-8). The program is complete only when there are no errors.
AsmResult Assemble(std::string_view source);

}  // namespace orv::tur
