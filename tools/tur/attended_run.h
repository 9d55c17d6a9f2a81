// A run that someone may be watching: on a terminal it shows its progress on standard error and
// stops where it is on Ctrl-C; anywhere else it is RunMachine itself.
#pragma once

#include "tools/tur/context.h"
#include "tools/tur/runner.h"

namespace orv::tur {

struct AttendedRun {
  RunResult result;
  // Ctrl-C stopped the run: `result.steps` ran, and the state is where the run got to, with pc
  // on the instruction due next.
  bool interrupted = false;
};

AttendedRun RunAttended(const ProgramTable& program, int16_t count, MachineRun& state,
                        const RunOptions& options, Context& context);

}  // namespace orv::tur
