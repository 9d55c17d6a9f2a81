// The help pages and the information window in a real terminal, opened from the menu bar.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tmux_session.h"

namespace orv::e2e {
namespace {

// The screen text is captured before the help opens and must return unchanged after the fourth
// page. Only characters are compared, so a highlight left on the menu bar would not fail this
// test.
TEST(OptionsEndToEnd, HelpPagesThroughAndTheScreenBack) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  const std::vector<std::string> before = s.Screen();

  s.Type("y");
  ASSERT_TRUE(s.WaitForText("│ In this description of the Turing Machine, the Read   │"));
  EXPECT_EQ(s.Styled(73, 2).fg, 2) << "aYuda highlighted";
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("Each command is invoked by his capital letter. The"));
  // A result of 0 from rfind with start 0 means the row begins with this text: the main frame's
  // edge, 13 blanks, then the help frame's edge in column 15.
  EXPECT_EQ(s.Row(6).rfind("║             │Each command is invoked by his capital letter. The", 0),
            0U)
      << "page 2 is written inside the frame of page 1: " << s.Row(6);
  // Escape turns the page here just as Enter does; it does not close the help early.
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText("Edit - enters edit mode. To move in the file use :"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText("Option - the options are :"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Screen() == before; })) << "the main screen is back";
}

TEST(OptionsEndToEnd, InformationWindowOnAFreshStart) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  s.Type("o");
  ASSERT_TRUE(s.WaitForText("│Información│"));
  s.Type("i");
  ASSERT_TRUE(s.WaitForText("│            Archivo : decimal.tur"));
  EXPECT_NE(s.Row(7).find("│             Tamaño : 0 lineas"), std::string::npos) << s.Row(7);
  EXPECT_NE(s.Row(8).find("│              Libre : 2999 lineas"), std::string::npos) << s.Row(8);
  EXPECT_NE(s.Row(11).find("│Pos. Cabeza Lec-Esc : 500"), std::string::npos) << s.Row(11);
  EXPECT_NE(s.Row(12).find("│    Pos. Cabeza Lec : 1"), std::string::npos) << s.Row(12);
  // The first Escape closes only the information window. The pull-down under it stays open, so its
  // selected item can be checked once the window's text has left row 6.
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(6).find("Archivo :") == std::string::npos; }));
  EXPECT_EQ(s.Styled(52, 8).fg, 2) << "Información is the selected item now";
  // The second Escape closes the pull-down, seen by its Velocidad item leaving row 4.
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(4).find("Velocidad") == std::string::npos; }));
}

}  // namespace
}  // namespace orv::e2e
