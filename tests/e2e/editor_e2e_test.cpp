// The editor in a real terminal: a short program typed from the menu bar, read back from the
// listing, with a jump that follows its instruction through an insertion and a deletion.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tmux_session.h"

namespace orv::e2e {
namespace {

// The marker and the 14 columns of the slot of instruction i on the first page: instructions
// 1 to 16 stand in rows 4 to 19 from column 3, the marker left of them.
std::string MarkedSlot(TmuxSession& s, int i) { return s.Cells(2, i + 3, 15); }

bool WaitForSlot(TmuxSession& s, int i, std::string_view text) {
  return s.WaitUntil([&] { return MarkedSlot(s, i) == text; });
}

TEST(EditorEndToEnd, TypeAProgramAndReadTheListingBack) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));

  // An empty program: E opens the entry of instruction 1 at once.
  s.Type("e");
  ASSERT_TRUE(WaitForSlot(s, 1, "    1          "));
  // Writes 1s to the right until it finds a #, then halts.
  s.Type("i#5");
  ASSERT_TRUE(WaitForSlot(s, 1, "    1 if # 5   "));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForSlot(s, 1, "→   1 if # 5   "));
  s.SendKeys({"Down"});
  s.Type("w1");
  s.SendKeys({"Down"});
  s.Type("r");
  s.SendKeys({"Down"});
  s.Type("g1");
  s.SendKeys({"Enter", "Down"});
  s.Type("h");
  ASSERT_TRUE(WaitForSlot(s, 5, "→   5 halt     "));

  const char* const listing[] = {" 1 if # 5", " 2 write 1", " 3 right", " 4 goto 1", " 5 halt"};
  for (int i = 1; i <= 5; ++i) {
    std::string slot = std::string("  ") + listing[i - 1];
    slot.resize(14, ' ');
    EXPECT_EQ(s.Cells(3, i + 3, 14), slot) << i;
  }
  EXPECT_EQ(MarkedSlot(s, 6), std::string(15, ' '));

  // A slot opened before instruction 1 moves every jump on with its instruction; deleting it
  // brings them back.
  s.SendKeys({"Home", "Insert"});
  s.Type("l");
  ASSERT_TRUE(WaitForSlot(s, 1, "→   1 left     "));
  EXPECT_EQ(s.Cells(3, 5, 14), "   2 if # 6   ");
  EXPECT_EQ(s.Cells(3, 8, 14), "   5 goto 2   ");
  s.SendKeys({"Delete"});
  ASSERT_TRUE(WaitForSlot(s, 1, "→   1 if # 5   "));
  EXPECT_EQ(s.Cells(3, 7, 14), "   4 goto 1   ");
  EXPECT_EQ(MarkedSlot(s, 6), std::string(15, ' '));

  // Esc gives the menu bar back, with no marker left in the listing.
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForSlot(s, 1, "    1 if # 5   "));
  s.SendKeys({"Right"});
  EXPECT_TRUE(s.WaitUntil([&] { return s.Styled(23, 2).fg == 2; })) << "Correr selected";
}

}  // namespace
}  // namespace orv::e2e
