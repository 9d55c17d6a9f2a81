/*
 * Checks what Startup leaves behind: the 80 by 25 main screen in text and attributes, the hidden
 * cursor, and the starting fields of the machine. The menu and window tests take this state as
 * given, speed 3 and the head marker in column 41 among them, so a change here shifts their
 * expectations too.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"

namespace orv {
namespace {

TEST(StartupTest, DrawsTheMainScreenRowByRow) {
  auto r = test::MakeRig();
  Startup(r->m);
  const std::string side = "║" + std::string(78, ' ') + "║";
  // Sixteen side rows make up the 25. The array would also compile with a row too few, leaving an
  // empty string at the end that no screen row matches.
  const std::string rows[25] = {
      "═══════════════════════════════════ Orvelta ════════════════════════════════════",
      "Archivo     Editar    Correr   Modificar cinta   Opciones               aYuda   ",
      "╔══════════════════════════════════════════════════════════════════════════════╗",
      side, side, side, side, side, side, side, side, side, side, side, side, side, side, side, side,
      "╚══════════════════════════════════════════════════════════════════════════════╝",
      "─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬─┬",
      " │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │ │",
      "─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴─┴",
      std::string(40, ' ') + "▲" + std::string(39, ' '),
      std::string(80, ' '),
  };
  for (int y = 1; y <= 25; ++y) {
    EXPECT_EQ(r->Row(y), rows[y - 1]) << "row " << y;
    EXPECT_TRUE(test::AttrsAre(r->screen(), 1, y, 80, kNormalAttr)) << "row " << y;
  }
  EXPECT_FALSE(r->screen().cursorVisible);
}

TEST(StartupTest, SetsTheStartValues) {
  auto r = test::MakeRig();
  MachineState& m = r->m;
  Startup(m);
  EXPECT_EQ(m.fileName, "decimal");
  EXPECT_TRUE(m.pathName.empty());
  EXPECT_TRUE(m.maskName.empty());
  EXPECT_EQ(m.mainSel, 1);
  EXPECT_EQ(m.fileMenuSel, 1);
  EXPECT_EQ(m.optionsSel, 1);
  // The menu bar's tests compare menuSave with the bytes at screenPtr, so it has to point at the
  // console's own page.
  EXPECT_EQ(m.screenPtr, m.con.Page());
  EXPECT_EQ(m.symbolSet, CharSet::Range(' ', '}'));
  // '~' comes right after '}', so this pins the upper end of the range.
  EXPECT_FALSE(m.symbolSet.Has('~'));
  EXPECT_EQ(m.count, 0);
  EXPECT_EQ(m.speed, 3);
}

}  // namespace
}  // namespace orv
