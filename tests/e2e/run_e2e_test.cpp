// A run in a real terminal: a three-instruction program typed in the editor, run from the menu
// bar to its halt, with the message and the tape it leaves.
#include <gtest/gtest.h>

#include <string>

#include "e2e/tmux_session.h"

namespace orv::e2e {
namespace {

TEST(RunEndToEnd, AProgramRunsToItsHaltAndLeavesItsTape) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));

  // Write a 1, step right, halt.
  s.Type("e");
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cells(3, 4, 4) == "   1"; }));
  s.Type("w1");
  s.SendKeys({"Down"});
  s.Type("r");
  s.SendKeys({"Down"});
  s.Type("h");
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cells(3, 6, 9) == "   3 halt"; }));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cells(2, 6, 1) == " "; })) << "the editor has ended";

  s.Type("c");
  ASSERT_TRUE(s.WaitForText("HALT,<RETURN> para  continuar ")) << s.Row(14);
  // The marker stands beside the halt, the head one cell right of the 1 it wrote.
  EXPECT_EQ(s.Cells(2, 6, 10), "►   3 halt");
  EXPECT_EQ(s.Cells(39, 22, 5), " │1│ ");
  EXPECT_EQ(s.Row(24), std::string(42, ' ') + "▲" + std::string(37, ' '));
  EXPECT_EQ(s.Styled(23, 2).fg, 2) << "Correr highlighted while the run lasts";

  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(14).find("HALT") == std::string::npos; }));
  EXPECT_EQ(s.Cells(2, 6, 10), "    3 halt") << "no marker is left";
  EXPECT_EQ(s.Cells(39, 22, 5), " │1│ ");
  EXPECT_EQ(s.Row(24), std::string(42, ' ') + "▲" + std::string(37, ' '));
}

TEST(RunEndToEnd, ABadJumpIsReportedAndOpensTheEditorOnIt) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  s.Type("e");
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cells(3, 4, 4) == "   1"; }));
  s.Type("g5");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cells(2, 4, 12) == "→   1 goto 5"; }));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cells(2, 4, 1) == " "; })) << "the editor has ended";

  s.Type("c");
  ASSERT_TRUE(s.WaitForText("│salto muy largo,<RETURN> para  continuar ")) << s.Row(14);
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(14).find("salto") == std::string::npos; }));
  ASSERT_TRUE(s.WaitUntil([&] { return s.Cells(2, 4, 1) == "→"; }))
      << "the editor is open on the faulty instruction";
  EXPECT_EQ(s.Styled(13, 2).fg, 2) << "Editar highlighted";
  EXPECT_NE(s.Styled(23, 2).fg, 2) << "nothing ran";
}

}  // namespace
}  // namespace orv::e2e
