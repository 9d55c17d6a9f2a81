#include "console/key_filter.h"

#include <gtest/gtest.h>

#include "console/scripted_device.h"
#include "support/screen_text.h"

namespace orv {
namespace {

struct KeyRig {
  ScriptedDevice dev;
  Console con{dev};
  bool ext = true;
};

TEST(ReadKeyInTest, KeysOutsideTheSetBeepAndAreSkipped) {
  KeyRig r;
  r.dev.Key('x').Key(key::kEsc).Ext(scan::kUp).Key(key::kEnter);
  EXPECT_EQ(ReadKeyIn(r.con, {key::kEnter}, r.ext, false), key::kEnter);
  EXPECT_FALSE(r.ext);
  EXPECT_EQ(r.dev.beeps(), 3);
  EXPECT_EQ(r.dev.clockMs(), 3 * 400) << "each beep lasts 400 ms";
  EXPECT_FALSE(r.dev.soundOn());
}

// Ctrl-Z means something only to a reader that takes it: elsewhere it suspends the program, with
// no beep, and the reader waits on. An extended key of the same code is no Ctrl-Z.
TEST(ReadKeyInTest, CtrlZSuspendsWhereTheSetLacksIt) {
  KeyRig r;
  r.dev.Key(key::Ctrl('Z')).Ext(26).Key(key::kEnter).Key(key::Ctrl('Z'));
  EXPECT_EQ(ReadKeyIn(r.con, {key::kEnter}, r.ext, false), key::kEnter);
  EXPECT_EQ(r.dev.suspends(), 1);
  EXPECT_EQ(r.dev.beeps(), 1) << "the extended key beeps";
  EXPECT_EQ(ReadKeyIn(r.con, {key::Ctrl('Z')}, r.ext, false), key::Ctrl('Z'));
  EXPECT_EQ(r.dev.suspends(), 1) << "a reader that takes it gets it";
}

TEST(ReadKeyInTest, OneSetServesPlainAndExtendedKeys) {
  KeyRig r;
  r.dev.Ext(scan::kUp).Key('H').Ext(60 /* F2 */).Key('M');
  const KeySet set{72, 77};
  EXPECT_EQ(ReadKeyIn(r.con, set, r.ext, false), 72);
  EXPECT_TRUE(r.ext);
  EXPECT_EQ(ReadKeyIn(r.con, set, r.ext, false), 72);
  EXPECT_FALSE(r.ext);
  EXPECT_EQ(ReadKeyIn(r.con, set, r.ext, false), 77);
  EXPECT_FALSE(r.ext);
  EXPECT_EQ(r.dev.beeps(), 1);
}

TEST(ReadKeyInTest, EchoWritesOnlyPrintablePlainKeys) {
  KeyRig r;
  r.dev.Ext(scan::kDel).Key(key::kEnter).Key('s');
  const KeySet set = KeySet{key::kEnter, 's'} | KeySet{scan::kDel};
  r.con.GoTo(25, 14);
  ReadKeyIn(r.con, set, r.ext, true);
  ReadKeyIn(r.con, set, r.ext, true);
  EXPECT_EQ(r.con.WhereX(), 25);
  ReadKeyIn(r.con, set, r.ext, true);
  EXPECT_EQ(test::CellsText(r.con.screen(), 25, 14, 1), "s");
  EXPECT_EQ(r.con.WhereX(), 26);
}

TEST(ReadRawKeyTest, GivesCharacterOrScanCodeTimes256) {
  KeyRig r;
  r.dev.Key('a').Ext(scan::kHome).Ext(scan::kCtrlLeft).Key(key::kBackspace).Key(key::Ctrl('T'));
  EXPECT_EQ(ReadRawKey(r.con), 97);
  EXPECT_EQ(ReadRawKey(r.con), 0x4700);
  EXPECT_EQ(ReadRawKey(r.con), 0x7300);
  EXPECT_EQ(ReadRawKey(r.con), 8);
  EXPECT_EQ(ReadRawKey(r.con), 20);
  EXPECT_EQ(r.dev.beeps(), 0);
}

// The mouse: a click is what the read's reader makes of it, and nothing (no beep, no key waiting
// for a run) where no reader waits for one.
TEST(ReadKeyInTest, AClickIsTheReadersKeysOrNothing) {
  KeyRig r;
  const PointerKeys toEnter([](const KeyEvent& e) {
    return e.x == 5 ? std::vector<KeyEvent>{Plain(key::kEnter)} : std::vector<KeyEvent>{};
  });
  r.dev.Key(PointerAt(Pointer::kClick, 5, 1)).Key(PointerAt(Pointer::kClick, 6, 1)).Key('x');
  EXPECT_EQ(ReadKeyIn(r.con, {key::kEnter}, r.ext, false, &toEnter), key::kEnter);
  EXPECT_EQ(ReadKeyIn(r.con, {'x'}, r.ext, false, &toEnter), 'x') << "x=6 means nothing";
  EXPECT_EQ(r.dev.beeps(), 0);

  r.dev.Key(PointerAt(Pointer::kClick, 5, 1)).Key(PointerAt(Pointer::kWheelDown, 5, 1)).Key('y');
  EXPECT_EQ(ReadKeyIn(r.con, {'y'}, r.ext, false), 'y') << "no reader: both dropped";
  EXPECT_EQ(r.dev.beeps(), 0);

  r.dev.Key(PointerAt(Pointer::kClick, 5, 1));
  EXPECT_FALSE(r.con.KeyPressed()) << "a click does not stop a run";
  EXPECT_EQ(r.dev.KeysLeft(), 0U);
}

}  // namespace
}  // namespace orv
