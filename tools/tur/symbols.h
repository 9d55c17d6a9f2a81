// How symbols are written in the text form of a program.
#pragma once

#include <cstdint>
#include <string>

#include "console/char_set.h"

namespace orv::tur {

// The codes the editor lets a user type as an instruction's symbol: the space to "}". The text
// form accepts exactly these, so whatever it writes can be typed in the simulator as well.
inline constexpr CharSet kTypedSymbols = CharSet::Range(' ', '}');

// A symbol as the text form writes it: its glyph in UTF-8, between single quotes where the bare
// glyph would not read back (the space, the comment sign, the quote itself). The two codes whose
// glyph is blank, which only a damaged file holds, are written in hexadecimal ("\x00").
std::string SymbolText(uint8_t symbol);

}  // namespace orv::tur
