/*
 * Turns a symbol code into UTF-8 through the CP437 glyph table, single-quoting the codes tested
 * below.
 */
#include "tools/tur/symbols.h"

#include "console/cp437.h"

namespace orv::tur {

std::string SymbolText(uint8_t symbol) {
  std::string glyph;
  AppendUtf8(glyph, kCp437Glyph[symbol]);
  const bool quoted =
      symbol == ' ' || symbol == '#' || symbol == '\'' || symbol == 0 || symbol == 0xFF;
  return quoted ? "'" + glyph + "'" : glyph;
}

}  // namespace orv::tur
