// The single-line frames of the file pull-down and its windows, built from their width so that a
// table of labels is all a layout needs.
#pragma once

#include <string>
#include <string_view>

#include "text/cp437.h"

namespace orv {

struct FrameGlyphs {
  char left, fill, right;
};
inline constexpr FrameGlyphs kFrameTop = {"┌"_cp437.bytes[0], "─"_cp437.bytes[0],
                                          "┐"_cp437.bytes[0]};
inline constexpr FrameGlyphs kFrameBottom = {"└"_cp437.bytes[0], "─"_cp437.bytes[0],
                                             "┘"_cp437.bytes[0]};
inline constexpr char kFrameSide = "│"_cp437.bytes[0];

// A top or bottom line `width` columns wide, corners included.
inline std::string FrameLine(FrameGlyphs g, std::size_t width) {
  return g.left + std::string(width - 2, g.fill) + g.right;
}

// A middle line: the text between the two sides.
inline std::string FramedText(std::string_view inside) {
  return kFrameSide + std::string(inside) + kFrameSide;
}

}  // namespace orv
