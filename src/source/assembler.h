// Reading a program written as text: one instruction per line in the listing's words, with
// optional instruction numbers, labels and # comments. The reverse of the program listing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "machine/core/program.h"
#include "source/source_text.h"

namespace orv::source {

// The most instructions a program file may hold: the simulator's table, which loading fills up
// to its last slot.
constexpr int kLoadableInstructions = ProgramCapacity;

// A label of the source and the instruction it names.
struct SourceLabel {
  int16_t instruction;
  std::string name;
};

struct AsmResult {
  std::vector<Instruction> program;  // instruction 1 first; fields a kind does not use are zero
  // The labels that name instructions, in the order of the text.
  std::vector<SourceLabel> labels;
  std::vector<SourceNote> errors;
  std::vector<SourceNote> warnings;
  // The line where reading stopped, after kMaxErrors errors or at an instruction the table has
  // no room for; 0 when the whole text was read.
  int stoppedAtLine = 0;
  bool ok() const { return errors.empty(); }
};

// Reads a whole source text (UTF-8). The program is complete only when there are no errors, which
// come in the order of the text.
AsmResult Assemble(std::string_view source);

}  // namespace orv::source
