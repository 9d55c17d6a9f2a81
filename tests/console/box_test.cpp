/*
 * Checks the frame drawing by running it on a scripted device and reading the resulting screen
 * back as UTF-8, and checks the arithmetic that gives the area within a frame.
 */
#include "console/box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/scripted_device.h"
#include "support/screen_text.h"

namespace orv {
namespace {

struct BoxCase {
  const char* what;
  Box box;
  std::vector<std::string_view> rows;
  // What each line shows from the box's left column on, top edge first.
  std::vector<std::string> shown;
};

TEST(DrawBoxTest, FramesEachRowAndFillsItToTheInside) {
  // The width counts both sides, so width 5 leaves 3 columns inside; "abcd" then moves only its
  // own right side by one, not the corners.
  const BoxCase cases[] = {
      {"single, rows filled", {3, 2, 6}, {"ab", ""}, {"┌────┐", "│ab  │", "│    │", "└────┘"}},
      {"double, no rows", {1, 1, 4, BoxLine::kDouble}, {}, {"╔══╗", "╚══╝"}},
      {"a row wider than the inside pushes its side out",
       {3, 2, 5},
       {"abcd"},
       {"┌───┐", "│abcd│", "└───┘"}},
  };
  for (const BoxCase& c : cases) {
    ScriptedDevice dev;
    Console con{dev};
    NormalColors(con);
    DrawBox(con, c.box, c.rows);
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      const std::string line = test::CellsText(con.screen(), c.box.left,
                                               c.box.top + static_cast<int>(i), 80 - c.box.left);
      EXPECT_EQ(line.substr(0, c.shown[i].size()), c.shown[i]) << c.what << ", line " << i;
    }
    // With top 2 and two rows the bottom edge is on row 5, and the cursor ends in column 3 + 6 =
    // 9.
    const int bottom = c.box.top + static_cast<int>(c.rows.size()) + 1;
    EXPECT_EQ(con.WhereX(), c.box.left + c.box.width) << c.what << ": behind the bottom edge";
    EXPECT_EQ(con.WhereY(), bottom) << c.what;
  }
}

TEST(DrawBoxTest, TheInsideIsWhatTheSidesEnclose) {
  // Width 57 from column 15 puts the right side in column 71, so the inside ends at 70; 14 rows
  // from row 6 end at 19.
  const BoxInside inside = InsideOf({15, 5, 57}, 14);
  EXPECT_EQ(inside.left, 16);
  EXPECT_EQ(inside.top, 6);
  EXPECT_EQ(inside.right, 70);
  EXPECT_EQ(inside.bottom, 19);
}

}  // namespace
}  // namespace orv
