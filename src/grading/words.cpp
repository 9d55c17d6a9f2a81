#include "grading/words.h"

namespace orv::grading {

// The grader's own phrases, beside the words it shares with every reader of text.

}  // namespace orv::grading
