// One instruction of the machine, without any screen: the run loop, the benchmark and the
// command-line runner all execute programs through this.
#pragma once

#include <cstdint>

#include "machine/core/program.h"

namespace orv {

// The program check's rule for jumps: a goto or an if must name one of the program's own
// instructions. The check before a run and the command-line runner both judge targets by it.
constexpr bool JumpsOutside(const Instruction& ins, int16_t count) {
  return ins.op <= OpIf && (ins.target < 1 || ins.target > count);
}

// Executes program[pc] against the tape and the head. Returns true when the machine stops: a
// halt (pc stays on it) or a move off either end of the tape (nothing changes). Any op outside
// the known kinds changes nothing, so a run repeats it until the user stops it.
//
// Needs 1 <= pc <= 2999 and 1 <= head <= 1000; a checked program keeps every jump within its
// instructions, so nothing is tested here that the instruction's own work does not need.
[[gnu::always_inline]] inline bool StepCore(const ProgramTable& program, Tape& tape, int16_t& head,
                                            int16_t& pc) {
  const Instruction ins = program[pc];
  switch (ins.op) {
    case OpGoto: pc = ins.target; return false;
    case OpIf:
      pc = tape[head] == ins.symbol ? ins.target : static_cast<int16_t>(pc + 1);
      return false;
    case OpRight:
      if (head == TapeCapacity) return true;
      ++head;
      ++pc;
      return false;
    case OpLeft:
      if (head == 1) return true;
      --head;
      ++pc;
      return false;
    case OpHalt: return true;
    case OpWrite:
      tape[head] = ins.symbol;
      ++pc;
      return false;
    default: return false;
  }
}

}  // namespace orv
