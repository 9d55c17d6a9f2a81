#include "console/scripted_device.h"

namespace orv {

ScriptedDevice& ScriptedDevice::Type(std::string_view cp437) {
  for (char c : cp437) Key(Plain(static_cast<uint8_t>(c)));
  return *this;
}

ScriptedDevice& ScriptedDevice::Key(KeyEvent k) {
  keys_.push_back({k, 0});
  return *this;
}

ScriptedDevice& ScriptedDevice::KeyAfterPolls(KeyEvent k, long polls) {
  keys_.push_back({k, polls});
  return *this;
}

KeyEvent ScriptedDevice::ReadKey() {
  ++presents_;
  if (keys_.empty()) throw ScriptExhausted();
  // A blocking read waits for a key that is not visible yet.
  const KeyEvent k = keys_.front().key;
  keys_.pop_front();
  return k;
}

bool ScriptedDevice::KeyWaiting() {
  ++polls_;
  if (keys_.empty()) return false;
  Scripted& next = keys_.front();
  if (next.hiddenForPolls > 0) {
    --next.hiddenForPolls;
    return false;
  }
  return true;
}

void ScriptedDevice::Sound(int /*hz*/) {
  ++beeps_;
  soundOn_ = true;
}

}  // namespace orv
