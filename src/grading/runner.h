// Running a program without the screen, with the simulator's semantics: the same stepping core,
// the same check before the run, the same ways for a run to end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "machine/core/program.h"
#include "machine/core/run_end.h"

namespace orv::grading {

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
  // Looks at the run now and then, without the cost of a trace: called with the steps run so far
  // and the state, first before the first step and then each time as many more steps have run as
  // it returned the last time. 0 stops the run there, which then ends as at a step limit. However
  // the looks cut the run, it takes the same steps and finds a loop at the same step.
  std::function<uint64_t(uint64_t steps, const MachineRun& state)> look;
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
// state at step `loopStart`. Needs 1 <= state.pc and 1 <= state.head <= 1000.
//
// Every run but a traced one goes on the threaded core (machine/core/threaded_core.h), which takes
// the steps of StepCore many at a time; a step limit or loop detection costs it a few
// instructions per step, kept in registers. A trace runs StepCore one step at a time, since it
// prints every step anyway.
//
// Loop detection is exact: Brent's cycle finding over the whole state, with a running hash of the
// tape so that most comparisons cost a few instructions, and every match confirmed by comparing
// the states themselves. Each step costs a constant amount of work on average (the saved state is
// copied only at steps 1, 2, 4, 8, ...); the memory is a few copies of the state besides the
// running one (about 1 KB each) whatever the length of the run. Finding the first step of the
// cycle runs the program a second time from the start, at most as far as the first pass went.
RunResult RunMachine(const ProgramTable& program, int16_t count, MachineRun& state,
                     const RunOptions& options = {});

// A program checked and translated once, to run it many times or in pieces: each Run goes on from
// the state it is given, exactly as RunMachine would (which is one Run of a fresh runner). With a
// step limit a run ends with kStepLimit and the next instruction due in `state`, so that a caller
// can look at the machine every so many steps and go on. The runner keeps its own copy of the
// program.
class MachineRunner {
 public:
  MachineRunner(const ProgramTable& program, int16_t count);
  ~MachineRunner();
  MachineRunner(const MachineRunner&) = delete;
  MachineRunner& operator=(const MachineRunner&) = delete;

  RunResult Run(MachineRun& state, const RunOptions& options = {});

 private:
  struct Impl;
  // A single run translates the program where it stands, without the runner's copy.
  friend RunResult RunMachine(const ProgramTable&, int16_t, MachineRun&, const RunOptions&);
  std::unique_ptr<Impl> impl_;
};

}  // namespace orv::grading
