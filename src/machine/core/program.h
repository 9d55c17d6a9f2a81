// The machine itself, without any screen: the instruction kinds, one instruction, the program
// table and the tape. The simulator's state, the command-line tools and the benchmarks all build on
// these, so nothing here may depend on the console.
#pragma once

#include <array>
#include <cstdint>

#include "text/char_set.h"

namespace orv {

constexpr int TapeCapacity = 1000;
constexpr int ProgramCapacity = 2999;
// Where the head stands after a reset, and where a run from the command line starts it: the
// middle of the tape.
constexpr int16_t kStartHead = 500;

// The instruction kinds. Only goto and if carry a jump target, which is why every piece of code
// that deals with targets tests `op <= OpIf`. A program file may bring in any other value.
enum OpCode : uint8_t {
  OpGoto = 0,
  OpIf = 1,
  OpRight = 2,
  OpLeft = 3,
  OpHalt = 4,
  OpWrite = 5,
};

// One program step, exactly the 4-byte record of a program file. A field that the kind does not
// use keeps whatever the slot held before.
struct Instruction {
  uint8_t op = 0;
  uint8_t symbol = 0;
  int16_t target = 0;
};
static_assert(sizeof(Instruction) == 4);

// What may be typed as an instruction's symbol: the space to "}".
inline constexpr CharSet kTypableSymbols = CharSet::Range(' ', '}');

// program[1..2999] and tape[1..1000]: slot 0 is never used, so numbers read as the user sees them.
using ProgramTable = std::array<Instruction, ProgramCapacity + 1>;
using Tape = std::array<uint8_t, TapeCapacity + 1>;

}  // namespace orv
