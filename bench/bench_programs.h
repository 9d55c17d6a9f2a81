// The programs the benchmark runs, each with the tape it starts on and, for those that never halt,
// the number of steps every run of it takes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/core/program.h"

namespace orv::bench {

struct BenchProgram {
  std::string name;
  ProgramTable program{};
  int16_t count = 0;
  std::string tape;                            // from cell 500, where the head starts
  std::vector<std::pair<int, uint8_t>> marks;  // more cells
  uint64_t budget = 0;                         // 0: the program halts by itself
  double goal = 1.3;  // the least `tur run` should make of the reference's rate

  Tape StartTape() const;
};

// The decimal counter of the examples counting from 87500000 to 99999999: 147 222 295 steps.
std::unique_ptr<BenchProgram> DecimalCounter();
// Five instructions that sweep the head between two marks for ever.
std::unique_ptr<BenchProgram> FiveInstructionLoop();
// Five instructions that write, step right, step back and test what they wrote, for ever: a slot
// for every instruction, each leading to the next.
std::unique_ptr<BenchProgram> WriteRightLeftLoop();
// The head sweeps a block of 600 equal cells, right to its end and back, for ever.
std::unique_ptr<BenchProgram> Sweep600();
// 2999 instructions, one pass through all of them after the other, for ever.
std::unique_ptr<BenchProgram> FullTable();
// The four-state busy beaver, which clears its tape after its halt and starts again, for ever.
std::unique_ptr<BenchProgram> BusyBeaverLoop();

}  // namespace orv::bench
