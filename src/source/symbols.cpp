#include "source/symbols.h"

#include "text/cp437.h"

namespace orv::source {

std::string SymbolText(uint8_t symbol) {
  // The two codes whose glyph is blank would read back as a space.
  if (symbol == 0x00) return "\\x00";
  if (symbol == 0xFF) return "\\xFF";
  std::string glyph;
  AppendUtf8(glyph, kCp437Glyph[symbol]);
  const bool quoted = symbol == ' ' || symbol == '#' || symbol == '\'';
  return quoted ? "'" + glyph + "'" : glyph;
}

}  // namespace orv::source
