// An exercise checked in the page: every case of a cases file graded on the program in the
// editor, as `tur test` grades it, with the same feedback, handed to the page's script as JSON.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/core/program.h"

namespace orv::grading {

// {"errors": [...], "passed": N, "failed": N, "cases": [{"label", "passed", "summary",
// "lines"}]}: the cases file's mistakes ("LINE:COLUMN: message", and then no case runs), or for
// each case its label as the reports give it, whether it passed, and for a failed one the
// one-line "expected ...; got ..." and the feedback's lines.
std::string CheckExercise(const ProgramTable& program, int16_t count, std::string_view cases);

}  // namespace orv::grading
