// Framed boxes as data: where a box stands, how wide it is, and the texts of its rows. One drawer
// frames them all: the windows, the pull-downs, the message and prompt boxes and the main frame.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"

namespace orv {

enum class BoxLine : uint8_t {
  kSingle,  // ┌─┐ │ └─┘: every window and pull-down
  kDouble,  // ╔═╗ ║ ╚═╝: the frame of the main screen
};

struct Box {
  int16_t left;   // the column of the top left corner
  int16_t top;    // the row of the top edge
  int16_t width;  // corners included
  BoxLine line = BoxLine::kSingle;
};

// The cells between the frame's sides for a box of `rows` rows.
struct BoxInside {
  int left, top, right, bottom;
};
constexpr BoxInside InsideOf(const Box& box, int rows) {
  return {box.left + 1, box.top + 1, box.left + box.width - 2, box.top + rows};
}

// Writes the top edge at (left, top), then each text between the two sides on the rows below it,
// then the bottom edge, each line in one write in the current colours. A text shorter than the
// inside is filled with spaces; a longer one is written whole and pushes its right side out.
void DrawBox(Console& con, const Box& box, std::span<const std::string_view> rows);

}  // namespace orv
