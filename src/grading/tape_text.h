// The tape as text: what a user writes on it (UTF-8 in, the code page's bytes on the tape) and
// what a run leaves on it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "grading/runner.h"
#include "machine/core/program.h"

namespace orv::grading {

// The tape text in the code page of the tape; the first character outside it goes to `bad`.
std::optional<std::string> TapeFromUtf8(std::string_view utf8, std::string& bad);

// Writes the CP437 `cells` from cell `at` on and puts the head there. The caller has made sure
// they fit the tape.
void PutOnTape(std::string_view cells, int at, MachineRun& state);

// The written part of the tape: from its first to its last non-blank cell; empty (first 0) when
// the tape is blank.
struct WrittenPart {
  int first = 0;
  int last = 0;
  std::string cells;  // CP437
};
WrittenPart WrittenPartOf(const Tape& tape);

// "tape 500..504: 11111", or "tape: blank".
std::string WrittenPartLine(const Tape& tape);

}  // namespace orv::grading
