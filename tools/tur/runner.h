// Running a program without the screen, with the simulator's semantics: the same stepping core,
// the same check before the run, the same ways for a run to end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "machine/core/program.h"
#include "machine/core/run_end.h"

namespace orv::tur {

// Everything a run changes: the program counter, the head and the tape. Together they are the
// whole state of the machine, since the program never changes during a run.
struct MachineRun {
  MachineRun() { tape.fill(' '); }
  int16_t pc = 1;
  int16_t head = kStartHead;
  Tape tape{};
};

struct RunOptions {
  std::optional<uint64_t> maxSteps;
  bool detectLoops = false;
  // Called before every step with its number (from 1) and the state it starts from.
  std::function<void(uint64_t step, const MachineRun& state)> trace;
};

struct RunResult {
  RunEnd end = RunEnd::kEmpty;
  uint64_t steps = 0;       // instructions executed, the one that stopped the machine included
  int16_t faulty = 0;       // JumpError: the first instruction whose target is outside
  uint64_t loopStart = 0;   // Loop: the first step whose state comes back...
  uint64_t loopPeriod = 0;  // ...and how many steps later it comes back
};

// Runs `program[1..count]` from `state`, which it leaves as the run left it: pc on the
// instruction that stopped the machine (or the next one due), and, after a loop was found, the
// state at step `loopStart`.
//
// Without a step limit, a trace or loop detection, the run is the bare stepping core in a loop
// that tests nothing else per step.
//
// Loop detection is exact: Brent's cycle finding over the whole state, with a running hash of the
// tape so that most comparisons cost a few instructions, and every match confirmed by comparing
// the states themselves. Each step costs a constant amount of work on average (the saved state is
// copied only at steps 1, 2, 4, 8, ...); the memory is two copies of the state besides the running
// one (about 1 KB each) whatever the length of the run. Finding the first step of the cycle runs
// the program a second time from the start, at most as far as the first pass went.
RunResult RunMachine(const ProgramTable& program, int16_t count, MachineRun& state,
                     const RunOptions& options = {});

}  // namespace orv::tur
