/*
 * Draws a framed box by building each line, edge or text row, as one string of CP437 bytes and
 * handing the lines to WriteAt from top to bottom.
 */
#include "console/box.h"

#include <string>

#include "console/screen.h"
#include "text/cp437.h"

namespace orv {

namespace {

struct FrameGlyphs {
  char topLeft, topRight, bottomLeft, bottomRight, across, side;
};

constexpr char Glyph(std::string_view cp437) { return cp437[0]; }

constexpr FrameGlyphs kSingleFrame = {Glyph("┌"_cp437), Glyph("┐"_cp437), Glyph("└"_cp437),
                                      Glyph("┘"_cp437), Glyph("─"_cp437), Glyph("│"_cp437)};
constexpr FrameGlyphs kDoubleFrame = {Glyph("╔"_cp437), Glyph("╗"_cp437), Glyph("╚"_cp437),
                                      Glyph("╝"_cp437), Glyph("═"_cp437), Glyph("║"_cp437)};

std::string Edge(char left, char across, char right, std::size_t inside) {
  std::string line(inside + 2, across);
  line.front() = left;
  line.back() = right;
  return line;
}

std::string FramedRow(char side, std::string_view text, std::size_t inside) {
  std::string line(1, side);
  line += text;
  // The test also guards the subtraction: sizes are unsigned, so a longer text would wrap to a
  // huge fill count.
  if (text.size() < inside) line.append(inside - text.size(), ' ');
  line += side;
  return line;
}

}  // namespace

void DrawBox(Console& con, const Box& box, std::span<const std::string_view> rows) {
  const FrameGlyphs& g = box.line == BoxLine::kDouble ? kDoubleFrame : kSingleFrame;
  // The width must be at least 2, for the corners; a width of 20 leaves 18 cells inside.
  const auto inside = static_cast<std::size_t>(box.width - 2);
  auto y = box.top;
  WriteAt(con, box.left, y++, Edge(g.topLeft, g.across, g.topRight, inside));
  for (std::string_view text : rows) WriteAt(con, box.left, y++, FramedRow(g.side, text, inside));
  // With top 5 and three rows this edge lands on row 9.
  WriteAt(con, box.left, y, Edge(g.bottomLeft, g.across, g.bottomRight, inside));
}

}  // namespace orv
