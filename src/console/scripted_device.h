// A device for tests and benchmarks: keys come from a script, time is virtual (delays add up on a
// clock instead of passing), the speaker counts beeps, and the screen is only looked at.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string_view>

#include "console/device.h"

namespace orv {

// Thrown when a read finds the script empty, so a test that expects more keys than it gave fails
// instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script is empty") {}
};

// Thrown by Exit, so a test can see the process end and its code.
struct ProcessExit {
  int code;
};

class ScriptedDevice : public Device {
 public:
  // Plain keys, one per byte of a CP437 text.
  ScriptedDevice& Type(std::string_view cp437);
  ScriptedDevice& Key(KeyEvent k);
  ScriptedDevice& Key(uint8_t plainChar) { return Key(Plain(plainChar)); }
  ScriptedDevice& Ext(uint8_t scanCode) { return Key(Extended(scanCode)); }
  // A key that only becomes visible after `polls` more calls of KeyWaiting (a key typed while a
  // run is going on). Later keys queue behind it.
  ScriptedDevice& KeyAfterPolls(KeyEvent k, long polls);

  std::size_t KeysLeft() const { return keys_.size(); }
  int beeps() const { return beeps_; }
  long clockMs() const { return clockMs_; }
  long presents() const { return presents_; }
  long polls() const { return polls_; }
  bool soundOn() const { return soundOn_; }
  void SetVideoMode(int mode) { videoMode_ = mode; }
  const Screen* screen() const { return screen_; }

  void Attach(const Screen& screen) override { screen_ = &screen; }
  KeyEvent ReadKey() override;
  bool KeyWaiting() override;
  void Sound(int hz) override;
  void NoSound() override { soundOn_ = false; }
  void Delay(int ms) override { clockMs_ += ms; }
  int VideoMode() override { return videoMode_; }
  void Present() override { ++presents_; }
  [[noreturn]] void Exit(int code) override { throw ProcessExit{code}; }

 private:
  struct Scripted {
    KeyEvent key;
    long hiddenForPolls;
  };
  std::deque<Scripted> keys_;
  const Screen* screen_ = nullptr;
  int beeps_ = 0;
  long clockMs_ = 0;
  long presents_ = 0;
  long polls_ = 0;
  bool soundOn_ = false;
  int videoMode_ = kColorTextMode;
};

}  // namespace orv
