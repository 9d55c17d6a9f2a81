// tur reads programs with the library it shares with the simulator (src/source/): the assembler,
// the text form of symbols, the reading of a text line by line with its notes, and the reader that
// tells a program file from a text source. Its names are tur's own.
#pragma once

#include "source/assembler.h"
#include "source/program_source.h"
#include "source/source_text.h"
#include "source/symbols.h"

namespace orv::tur {
using namespace ::orv::source;
}  // namespace orv::tur
