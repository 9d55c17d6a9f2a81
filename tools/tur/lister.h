// The text form of a program, the way `tur list` prints it: one instruction per line in the
// listing's own words, which the assembler reads back.
#pragma once

#include <cstdint>
#include <string>

#include "machine/core/program.h"

namespace orv::tur {

// One instruction as a line of text (UTF-8, no newline): the listing's entry text, with the
// symbol written so that it reads back ("   3 write ' '").
std::string ListLine(int16_t number, const Instruction& ins);

// Instructions 1..count, one line each.
std::string ListProgram(const ProgramTable& program, int16_t count);

}  // namespace orv::tur
