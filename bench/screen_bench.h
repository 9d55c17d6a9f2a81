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
  double WorstFramesPerSecond() const { return worstFps_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  double worstFps_ = 0;
};

struct EscTimes {
  double meanMs = 0, worstMs = 0;
};

// How long a real Esc, typed into the pseudo-terminal 100 ms into a speed-4 run of a program that
// never ends, takes to stop the run.
EscTimes MeasureEsc(const BenchProgram& program, int trials);

}  // namespace orv::bench
