// The simulator's run at speed 4 on the real terminal device, drawing into a pseudo-terminal whose
// output a thread reads and throws away, counting the frames.
#pragma once

#include <cstdint>
#include <memory>

#include "bench_programs.h"

namespace orv::bench {

class ScreenBench {
 public:
  // `program` must halt by itself.
  explicit ScreenBench(const BenchProgram& program);
  ~ScreenBench();

  // One whole run from the program's start to the Enter that closes its message box; the steps
  // it took (0 when it did not end as `tur run` ends).
  uint64_t Run();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct TerminalTimes {
  double framesPerSecond = 0;  // over a run of a second
  double escMeanMs = 0, escWorstMs = 0;
};

// A speed-4 run of a program that never ends, stopped by a real Esc typed into the
// pseudo-terminal: the frames it shows over a second, and how long the Esc takes to stop it when
// typed 100 ms into the run, over `trials` runs.
TerminalTimes MeasureTerminal(const BenchProgram& program, int trials);

}  // namespace orv::bench
