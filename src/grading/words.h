// The grader's words: the reports of `tur test` and the page's exercises show what came from
// outside in the words of text/words.h, which this brings in as the grader's own, and build what
// they say from them and from the phrases below that only grading needs.
#pragma once

#include <string>
#include <string_view>

#include "text/words.h"

namespace orv::grading {

using ::orv::Columns;
using ::orv::DisplayName;
using ::orv::kStandardStream;
using ::orv::NeedsEscape;
using ::orv::Plural;
using ::orv::Quoted;
using ::orv::Shown;
using ::orv::WellFormedUtf8;

// "expected X; got Y": a failed case in one line, the same in every report.
std::string ExpectedGot(std::string_view expected, std::string_view got);

}  // namespace orv::grading
