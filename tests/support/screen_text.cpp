/*
 * Turns screen cells into UTF-8 by looking up each character code in a glyph table, and compares
 * attributes cell by cell; columns start at 1.
 */
#include "support/screen_text.h"

#include "text/cp437.h"

namespace orv::test {

std::string CellsText(const Screen& s, int x, int y, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) AppendUtf8(out, kCp437Glyph[s.CharAt(x + i, y)]);
  return out;
}

std::string RowText(const Screen& s, int y) { return CellsText(s, 1, y, kScreenCols); }

bool AttrsAre(const Screen& s, int x, int y, int n, uint8_t attr) {
  for (int i = 0; i < n; ++i)
    if (s.AttrAt(x + i, y) != attr) return false;
  return true;
}

}  // namespace orv::test
