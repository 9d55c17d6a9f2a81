// The mouse in a real terminal: asked for only with --mouse, a click there chooses what it is on,
// and the terminal stops reporting the mouse however the program ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "e2e/tmux_session.h"

namespace orv::e2e {
namespace {

class MouseEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }
};

std::string MouseReported(TmuxSession& s) { return s.Format("#{mouse_any_flag}"); }

TEST_F(MouseEndToEnd, WithMouseAClickChoosesAndTheReportsStopOnEveryWayOut) {
  struct Case {
    const char* name;
    bool byFin;  // else a TERM signal
  };
  for (const Case& c : {Case{"Fin", true}, Case{"TERM", false}}) {
    SCOPED_TRACE(c.name);
    SessionOptions withMouse;
    withMouse.args = {"--mouse"};
    TmuxSession s(withMouse);
    ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
    EXPECT_EQ(MouseReported(s), "1");
    s.Click(7, 2);  // Archivo's last column
    ASSERT_TRUE(s.WaitForRow(4, "│Cargar    │"));
    s.Click(11, 9);  // Trayecto
    ASSERT_TRUE(s.WaitForText("Tray.:"));
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitUntil([&] { return s.Row(14).find("Tray.:") == std::string::npos; }));
    if (c.byFin) {
      s.Click(2, 10);  // Fin
    } else {
      ASSERT_TRUE(s.Signal(SIGTERM));
    }
    ASSERT_TRUE(s.WaitForExit());
    EXPECT_EQ(MouseReported(s), "0");
  }
}

TEST_F(MouseEndToEnd, WithoutTheOptionTheTerminalKeepsTheMouse) {
  TmuxSession s;
  ASSERT_TRUE(s.WaitForRow(2, "Archivo"));
  EXPECT_EQ(MouseReported(s), "0");
}

}  // namespace
}  // namespace orv::e2e
