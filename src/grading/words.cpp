/*
 * Joins two texts into one phrase, unescaped.
 */
#include "grading/words.h"

namespace orv::grading {

std::string ExpectedGot(std::string_view expected, std::string_view got) {
  // Copied to strings first, as a literal can't be added to a view.
  return "expected " + std::string(expected) + "; got " + std::string(got);
}

}  // namespace orv::grading
