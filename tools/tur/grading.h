// tur grades, reads cases and runs programs with the library it shares with the page
// (src/grading/): its names are tur's own.
#pragma once

#include "grading/case_run.h"
#include "grading/cases.h"
#include "grading/runner.h"
#include "grading/tape_text.h"
#include "grading/words.h"

namespace orv::tur {
using namespace ::orv::grading;
}  // namespace orv::tur
