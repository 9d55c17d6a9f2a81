// How symbols are written in the text form of a program.
#pragma once

#include <cstdint>
#include <string>

#include "machine/core/program.h"

namespace orv::source {

// A symbol as the text form writes it: its glyph in UTF-8, between single quotes where the bare
// glyph would not read back (the space, the comment sign, the quote itself). The two codes whose
// glyph is blank, which only a damaged file holds, are written in hexadecimal ("\x00").
std::string SymbolText(uint8_t symbol);

}  // namespace orv::source
