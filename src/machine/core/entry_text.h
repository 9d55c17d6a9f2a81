// An instruction in words, as the listing shows it. The listing, the editor and `tur list` all
// print instructions this way, so the words exist once.
#pragma once

#include <cstdint>
#include <string>

#include "machine/core/program.h"

namespace orv {

// The words of one instruction, in CP437: its number right-aligned in four columns, then its kind
// ("  12 goto 7", "   3 if a 9", "2999 write x"). Not padded. An unknown kind, which only a
// damaged file brings in, shows as "?" and its value.
std::string EntryText(int16_t number, const Instruction& ins);

}  // namespace orv
