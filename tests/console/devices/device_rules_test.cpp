// The keyboard buffer and the page shown before every wait, as the user meets them, on every
// device: the scripted one, the terminal on a pseudo-terminal and the browser's device on a page
// played by the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "console/console.h"
#include "console/key_filter.h"
#include "console/screen.h"
#include "console/scripted_device.h"
#include "console/web/web_device.h"
#include "console/web/web_page.h"
#include "support/pty_terminal.h"
#include "support/screen_text.h"

// ---- The page of web_device.js, as the test plays it. As in a browser, keys typed reach the
// device only during the browser's turns (a wait for a key, a yield, a sleep), and the page's clock
// is the test's: it moves on only when the program sleeps or the test says so.
namespace orv {
namespace {

struct FakePage {
  WebDevice* device = nullptr;
  std::deque<KeyEvent> typed;
  double nowMs = 0;
  int clicks = 0;
  Screen shown;

  void Turn() {
    for (const KeyEvent& k : typed) device->Push(k);
    typed.clear();
  }
};

FakePage* thePage = nullptr;

// A wait for a key that nobody typed would never end.
struct NoKeyTyped : std::runtime_error {
  NoKeyTyped() : std::runtime_error("the program waits for a key and none was typed") {}
};

}  // namespace
}  // namespace orv

extern "C" {
void orv_web_present(const uint8_t* page, int cursorX, int cursorY, int cursorVisible) {
  orv::Screen& s = orv::thePage->shown;
  std::copy(page, page + 2 * orv::kScreenCols * orv::kScreenRows, s.page.begin());
  s.cursorX = cursorX;
  s.cursorY = cursorY;
  s.cursorVisible = cursorVisible != 0;
}
void orv_web_wait_key() {
  if (orv::thePage->typed.empty()) throw orv::NoKeyTyped();
  orv::thePage->Turn();
}
void orv_web_yield() { orv::thePage->Turn(); }
void orv_web_sleep(int ms) {
  orv::thePage->nowMs += ms;
  orv::thePage->Turn();
}
double orv_web_now() { return orv::thePage->nowMs; }
void orv_web_sound(int /*hz*/) {}
void orv_web_no_sound() {}
void orv_web_click() { ++orv::thePage->clicks; }
void orv_web_exit(int /*code*/) { throw std::logic_error("the program ended"); }
}

namespace orv {
namespace {

using namespace std::chrono_literals;

// Each device with what the tests need of it: typing (letters only, the same keys on every device,
// all at once as a paste comes), letting time pass while the program computes, the short beeps
// heard and the rows the user sees.
struct ScriptedRig {
  static constexpr bool kVirtualClock = true;
  ScriptedDevice dev;
  Console con{dev};
  void Type(std::string_view letters) { dev.Paste(letters); }
  void Click(int x, int y) { dev.Key(PointerAt(Pointer::kClick, x, y)); }
  void Elapse(int ms) { dev.Elapse(ms); }
  int ShortBeeps() { return dev.shortBeeps(); }
  std::string ShownRow(int y) { return test::RowText(dev.shown(), y); }
};

struct TerminalRig {
  static constexpr bool kVirtualClock = false;
  test::PtyTerminal t{"xterm-256color"};
  Console con{Opened()};
  Device& Opened() {
    if (!t.device()) throw std::runtime_error("no terminal device: " + t.error());
    return *t.device();
  }
  // Typed bytes are in the terminal, not read by the device yet, when this returns.
  void Type(std::string_view letters) {
    const int before = t.InputPending();
    t.Type(letters);
    ASSERT_TRUE(t.WaitForInput(before + static_cast<int>(letters.size())));
  }
  void Elapse(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  int ShortBeeps() {
    t.Sync();
    return t.bells();
  }
  std::string ShownRow(int y) {
    t.Sync();
    return t.Row(y);
  }
};

struct WebRig {
  static constexpr bool kVirtualClock = true;
  FakePage page;
  WebDevice dev;
  Console con{dev};
  WebRig() {
    page.device = &dev;
    thePage = &page;
  }
  ~WebRig() { thePage = nullptr; }
  void Type(std::string_view letters) {
    for (char c : letters) page.typed.push_back(Plain(static_cast<uint8_t>(c)));
  }
  void Click(int x, int y) { page.typed.push_back(PointerAt(Pointer::kClick, x, y)); }
  void Elapse(int ms) { page.nowMs += ms; }
  int ShortBeeps() { return page.clicks; }
  std::string ShownRow(int y) { return test::RowText(page.shown, y); }
};

template <typename Rig>
class DeviceRulesTest : public testing::Test {
 protected:
  Rig rig;
  Console& con = rig.con;
  Device& dev = con.device();
};

struct DeviceNames {
  template <typename Rig>
  static std::string GetName(int) {
    if constexpr (std::is_same_v<Rig, ScriptedRig>) return "Scripted";
    if constexpr (std::is_same_v<Rig, TerminalRig>) return "Terminal";
    if constexpr (std::is_same_v<Rig, WebRig>) return "Web";
  }
};

using Devices = testing::Types<ScriptedRig, TerminalRig, WebRig>;
TYPED_TEST_SUITE(DeviceRulesTest, Devices, DeviceNames);

// A click is what the reader that waits makes of it, in order with the keys, and nothing where no
// reader waits for one: no key, no beep, no key waiting for a run.
TYPED_TEST(DeviceRulesTest, AClickIsTheReadersKeysOrNothing) {
  if constexpr (std::is_same_v<TypeParam, TerminalRig>) {
    GTEST_SKIP() << "the terminal reads the mouse only with --mouse: tests/e2e/mouse_e2e_test.cpp";
  } else {
    const PointerKeys onFive([](const KeyEvent& e) {
      return e.x == 5 ? std::vector<KeyEvent>{Plain('a'), Plain('b')} : std::vector<KeyEvent>{};
    });
    this->rig.Type("n");
    this->rig.Click(5, 1);
    this->rig.Click(6, 1);
    this->rig.Type("y");
    EXPECT_EQ(this->con.ReadKey(&onFive), 'n');
    EXPECT_EQ(this->con.ReadKey(&onFive), 'a');
    EXPECT_EQ(this->con.ReadKey(), 'b') << "the keys of one click come together";
    EXPECT_EQ(this->con.ReadKey(&onFive), 'y') << "a click that means nothing is dropped";
    this->rig.Click(5, 1);
    this->rig.Elapse(100);  // a poll's time: the device looks at its input
    EXPECT_FALSE(this->con.KeyPressed()) << "no reader waits: dropped";
    this->rig.Type("z");
    EXPECT_EQ(this->con.ReadKey(&onFive), 'z');
    EXPECT_EQ(this->rig.ShortBeeps(), 0);
  }
}

// A paste reaches a program that reads it whole, however long.
TYPED_TEST(DeviceRulesTest, AReadingProgramTakesABurstWhole) {
  this->rig.Type(std::string(40, 'n'));
  for (int i = 0; i < 40; ++i) ASSERT_EQ(this->con.ReadKey(), 'n') << i;
  EXPECT_FALSE(this->con.KeyPressed());
  EXPECT_EQ(this->rig.ShortBeeps(), 0);
}

// A program that stops to beep or pause finds only the keyboard buffer's 15 keys waiting, and
// the next key typed comes right behind them.
TYPED_TEST(DeviceRulesTest, ABusyProgramFindsFifteenKeysAndTheRestAreLostWithOneShortBeep) {
  this->rig.Type(std::string(1000, 'x'));
  EXPECT_EQ(this->con.ReadKey(), 'x');
  const int beeps = this->rig.ShortBeeps();
  this->dev.Delay(1);
  EXPECT_EQ(this->rig.ShortBeeps(), beeps + 1) << "one short beep for the keys lost";
  this->rig.Type("y");
  for (int i = 0; i < 15; ++i) ASSERT_EQ(this->con.ReadKey(), 'x') << i;
  EXPECT_EQ(this->con.ReadKey(), 'y');
}

// Keys that come while the program is busy (a paste in pieces, the second while the program beeps
// at the first) join the buffer within its 15 keys when the program is done waiting, instead of
// queueing behind them.
TYPED_TEST(DeviceRulesTest, KeysTypedWhileTheProgramIsBusyJoinTheBufferOnlyAsFarAsTheFifteenGo) {
  this->rig.Type(std::string(20, 'x'));
  EXPECT_EQ(this->con.ReadKey(), 'x');
  this->rig.Type(std::string(1000, 'z'));
  const int beeps = this->rig.ShortBeeps();
  this->dev.Delay(50);
  EXPECT_EQ(this->rig.ShortBeeps(), beeps + 2)
      << "a short beep each time keys are lost: the first paste's rest as the pause begins, the "
         "second paste as it ends";
  this->rig.Type("y");
  for (int i = 0; i < 15; ++i) ASSERT_EQ(this->con.ReadKey(), 'x') << i;
  EXPECT_EQ(this->con.ReadKey(), 'y');
}

// A run at full speed only polls between its steps; a paste meanwhile leaves no more than the
// buffer's 15 keys waiting, so the Esc typed after it is read behind them, not behind the paste.
TYPED_TEST(DeviceRulesTest, APasteWhileTheProgramOnlyPollsLeavesFifteenKeys) {
  const auto until = std::chrono::steady_clock::now() + 5s;
  const auto pollUntilAKey = [&] {
    while (!this->con.KeyPressed() && std::chrono::steady_clock::now() < until) {
      this->rig.Elapse(1);
    }
  };
  ASSERT_FALSE(this->con.KeyPressed());
  const int beeps = this->rig.ShortBeeps();
  this->rig.Type(std::string(1000, 'x'));
  pollUntilAKey();
  EXPECT_EQ(this->rig.ShortBeeps(), beeps + 1) << "one short beep for the keys lost";
  this->rig.Type("y");
  for (int i = 0; i < 15; ++i) {
    pollUntilAKey();
    ASSERT_EQ(this->con.ReadKey(), 'x') << i;
  }
  pollUntilAKey();
  EXPECT_EQ(this->con.ReadKey(), 'y');
}

TYPED_TEST(DeviceRulesTest, ThePageIsShownBeforeEveryWait) {
  WriteAt(this->con, 1, 1, "before a read");
  this->rig.Type("k");
  EXPECT_EQ(this->con.ReadKey(), 'k');
  EXPECT_THAT(this->rig.ShownRow(1), testing::StartsWith("before a read"));

  WriteAt(this->con, 1, 1, "before a delay");
  this->dev.Delay(1);
  EXPECT_THAT(this->rig.ShownRow(1), testing::StartsWith("before a delay"));

  WriteAt(this->con, 1, 1, "before a beep ");
  Beep(this->con);
  EXPECT_THAT(this->rig.ShownRow(1), testing::StartsWith("before a beep "));
}

// A run at full speed does nothing but poll between its steps: a poll looks at the keys, and
// shows the page once a frame's time has passed since it was last shown, not more often.
TYPED_TEST(DeviceRulesTest, WhileTheProgramOnlyPollsThePageIsShownOnceAFrame) {
  this->dev.Present();
  WriteAt(this->con, 1, 1, "running");
  if constexpr (TypeParam::kVirtualClock) {
    this->rig.Elapse(10);
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(this->con.KeyPressed());
    EXPECT_THAT(this->rig.ShownRow(1), testing::Not(testing::StartsWith("running")))
        << "shown within the frame";
  }
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (!this->rig.ShownRow(1).starts_with("running") &&
         std::chrono::steady_clock::now() < until) {
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(this->con.KeyPressed());
    this->rig.Elapse(1);
  }
  EXPECT_THAT(this->rig.ShownRow(1), testing::StartsWith("running"));

  this->rig.Type("k");
  while (!this->con.KeyPressed() && std::chrono::steady_clock::now() < until + 2s) {
    this->rig.Elapse(1);
  }
  EXPECT_TRUE(this->con.KeyPressed()) << "a poll sees the key and leaves it";
  EXPECT_EQ(this->con.ReadKey(), 'k');
}

}  // namespace
}  // namespace orv
