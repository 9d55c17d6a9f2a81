// A device for tests and benchmarks: keys come from a script, time is virtual (delays add up on a
// clock instead of passing), the speaker counts beeps, and the screen is only looked at. The
// keyboard buffer and the page follow the rules of every device (console/buffered_device.h).
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string_view>

#include "console/buffered_device.h"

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

class ScriptedDevice : public BufferedDevice {
 public:
  ScriptedDevice();

  // Keys typed one at a time, as a user types them: each comes when the program looks for a key
  // and has read the ones before it, so none is ever lost to a full keyboard buffer.
  // Plain keys, one per byte of a CP437 text.
  ScriptedDevice& Type(std::string_view cp437);
  ScriptedDevice& Key(KeyEvent k);
  ScriptedDevice& Key(uint8_t plainChar) { return Key(Plain(plainChar)); }
  ScriptedDevice& Ext(uint8_t scanCode) { return Key(Extended(scanCode)); }
  // A key that only becomes visible after `polls` more calls of KeyWaiting (a key typed while a
  // run is going on). Later keys queue behind it.
  ScriptedDevice& KeyAfterPolls(KeyEvent k, long polls);
  // Keys that come all at once, as a terminal or a page hands over a paste: all of them at the
  // program's next look at the input, however many keys it has not read yet.
  ScriptedDevice& Paste(std::string_view cp437);
  // Time passes while the program computes and does not wait: the clock moves on.
  void Elapse(int ms) { clockMs_ += ms; }

  // Keys of the script not read yet, typed or still to come.
  std::size_t KeysLeft() const { return keys_.size() + KeysBuffered(); }
  int beeps() const { return beeps_; }
  int suspends() const { return suspends_; }
  // The keyboard's own short beeps, for keys lost to a full buffer.
  int shortBeeps() const { return shortBeeps_; }
  long clockMs() const { return clockMs_; }
  long presents() const { return presents_; }
  long polls() const { return polls_; }
  bool soundOn() const { return soundOn_; }
  void SetVideoMode(int mode) { videoMode_ = mode; }
  const Screen* screen() const { return screen_; }
  // The screen as the last present showed it.
  const Screen& shown() const { return shown_; }

  void Attach(const Screen& screen) override { screen_ = &screen; }
  bool KeyWaiting() override;
  void Sound(int hz) override;
  void NoSound() override { soundOn_ = false; }
  int VideoMode() override { return videoMode_; }
  [[noreturn]] void Exit(int code) override { throw ProcessExit{code}; }
  bool Suspend() override {
    ++suspends_;
    return true;
  }

 protected:
  void TakeInput(bool wait) override;
  void Paint() override;
  void PassTime(int ms) override;
  void ShortBeep() override { ++shortBeeps_; }
  int64_t NowNs() override { return int64_t{clockMs_} * 1'000'000; }

 private:
  struct Scripted {
    KeyEvent key;
    long hiddenForPolls;
    bool pasted;
  };
  void HandOver();

  std::deque<Scripted> keys_;
  const Screen* screen_ = nullptr;
  Screen shown_;
  int beeps_ = 0;
  int suspends_ = 0;
  int shortBeeps_ = 0;
  long clockMs_ = 0;
  long presents_ = 0;
  long polls_ = 0;
  bool soundOn_ = false;
  int videoMode_ = kColorTextMode;
};

}  // namespace orv
