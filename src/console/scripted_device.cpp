#include "console/scripted_device.h"

namespace orv {

namespace {

// Every poll looks at the script, as a test that counts its polls expects; a frame is a frame of
// the virtual clock, which only delays and Elapse move on.
constexpr int64_t kFrameNs = 16'000'000;

}  // namespace

ScriptedDevice::ScriptedDevice() : BufferedDevice({1, 0, kFrameNs}) {}

ScriptedDevice& ScriptedDevice::Type(std::string_view cp437) {
  for (char c : cp437) Key(Plain(static_cast<uint8_t>(c)));
  return *this;
}

ScriptedDevice& ScriptedDevice::Key(KeyEvent k) {
  keys_.push_back({k, 0, false});
  return *this;
}

ScriptedDevice& ScriptedDevice::KeyAfterPolls(KeyEvent k, long polls) {
  keys_.push_back({k, polls, false});
  return *this;
}

ScriptedDevice& ScriptedDevice::Paste(std::string_view cp437) {
  for (char c : cp437) keys_.push_back({Plain(static_cast<uint8_t>(c)), 0, true});
  return *this;
}

// A key is handed over once it is visible and, unless it is pasted, the keys before it are read.
void ScriptedDevice::HandOver() {
  while (!keys_.empty()) {
    const Scripted& next = keys_.front();
    if (next.hiddenForPolls > 0 || (!next.pasted && KeysBuffered() > 0)) return;
    Typed(next.key);
    keys_.pop_front();
  }
}

void ScriptedDevice::TakeInput(bool wait) {
  if (wait) {
    if (keys_.empty()) throw ScriptExhausted();
    // A blocking read waits for a key that is not visible yet.
    Typed(keys_.front().key);
    keys_.pop_front();
  }
  HandOver();
}

bool ScriptedDevice::KeyWaiting() {
  ++polls_;
  if (BufferedDevice::KeyWaiting()) return true;
  if (!keys_.empty() && keys_.front().hiddenForPolls > 0) --keys_.front().hiddenForPolls;
  return false;
}

void ScriptedDevice::Paint() {
  ++presents_;
  if (screen_) shown_ = *screen_;
}

void ScriptedDevice::PassTime(int ms) {
  clockMs_ += ms;
  HandOver();
}

void ScriptedDevice::Sound(int /*hz*/) {
  ++beeps_;
  soundOn_ = true;
}

}  // namespace orv
