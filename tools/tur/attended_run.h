// A run that someone may be watching, or whose picture is being drawn: on a terminal it shows its
// progress on standard error and stops where it is on Ctrl-C; with a picture its tape is sampled
// on the way; with neither it is RunMachine itself. All of it is one loop, so that a picture of a
// watched run is sampled from the same steps that the progress counts and Ctrl-C stops.
#pragma once

#include "tools/tur/context.h"
#include "tools/tur/grading.h"
#include "tools/tur/picture.h"

namespace orv::tur {

struct AttendedRun {
  RunResult result;
  // The run was stopped from outside (Ctrl-C): `result.steps` ran, and the state is where the run
  // got to, with pc on the instruction due next.
  bool interrupted = false;
};

// What looks at a long run now and then: every few milliseconds of a plain run, before every step
// of a traced one.
class RunLook {
 public:
  virtual ~RunLook() = default;
  // `steps` have run; true stops the run there.
  virtual bool StopAt(uint64_t steps) = 0;
};

// Runs the program as RunMachine does, with the same options and the same result. With a
// picture, the tape is sampled into it (see SpaceTime): its first row is the tape before the run
// and its last the tape where the run ended or was stopped; a loop that was found ends the
// picture at the end of its first cycle, whose state is the one the run reports, so the picture
// then holds the rows sampled up to there. With a look, the run asks it now and then whether to
// go on.
AttendedRun RunLooked(const ProgramTable& program, int16_t count, MachineRun& state,
                      const RunOptions& options, SpaceTime* picture, RunLook* look);

// RunLooked as the context allows: looked at on a terminal (the progress on standard error, and
// Ctrl-C stops the run), and not at all anywhere else.
AttendedRun RunAttended(const ProgramTable& program, int16_t count, MachineRun& state,
                        const RunOptions& options, Context& context, SpaceTime* picture = nullptr);

}  // namespace orv::tur
