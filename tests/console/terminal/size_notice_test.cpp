/*
 * Checks, on exact rows, how the size notice is wrapped, centred and clipped for a given terminal
 * width and height; x and y count from 0.
 */
#include "console/terminal/size_notice.h"

#include <gtest/gtest.h>

namespace orv {

// GoogleTest finds this by argument-dependent lookup, so it stays in orv, outside the unnamed
// namespace.
void PrintTo(const NoticeRow& r, std::ostream* os) {
  *os << r.x << "," << r.y << " \"" << r.text << "\"";
}

namespace {

TEST(SizeNoticeTest, BothSentencesCentredInTheMiddle) {
  // Halves round down: the 41-character sentence starts at (60 - 41) / 2 = 9. "This" would still
  // fit on the first row, yet each sentence starts its own.
  EXPECT_EQ(SizeNotice(60, 20),
            (std::vector<NoticeRow>{
                {3, 9, "Orvelta needs a terminal of at least 80x25 characters."},
                {9, 10, "This one is 60x20: please make it larger."},
            }));
}

TEST(SizeNoticeTest, WrapsAtWordsWhereTheTerminalIsNarrow) {
  EXPECT_EQ(SizeNotice(20, 24), (std::vector<NoticeRow>{
                                    {2, 9, "Orvelta needs a"},
                                    {0, 10, "terminal of at least"},
                                    {1, 11, "80x25 characters."},
                                    {1, 12, "This one is 20x24:"},
                                    {3, 13, "please make it"},
                                    {6, 14, "larger."},
                                }));
}

// A word wider than the terminal is cut at its edge, and rows below the bottom are left out.
TEST(SizeNoticeTest, WhatDoesNotFitIsLeftOut) {
  // With more rows than the height, the text starts at row 0 and loses its end.
  EXPECT_EQ(SizeNotice(8, 3), (std::vector<NoticeRow>{
                                  {0, 0, "Orvelta"},
                                  {0, 1, "needs a"},
                                  {0, 2, "terminal"},
                              }));
  const std::vector<NoticeRow> tiny = SizeNotice(1, 1);
  // Stops the test before tiny[0] could read an empty vector.
  ASSERT_EQ(tiny.size(), 1u);
  EXPECT_EQ(tiny[0], (NoticeRow{0, 0, "O"}));
}

}  // namespace
}  // namespace orv
