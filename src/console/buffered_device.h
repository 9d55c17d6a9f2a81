// What every device does alike, whatever it reads its keys from, draws on and keeps time by: the
// PC's keyboard buffer between what is typed and what the program reads, and the page shown before
// every wait. A device brings only its own primitives (hand over what was typed, paint, let time
// pass, the keyboard's short beep, a clock) and how often it can afford to look and to paint.
//
// The keyboard buffer (console/key_queue.h): a burst is taken whole while the program waits for a
// key; when the program is about to be busy (a delay, so also a beep) at most 15 keys wait for it
// and the rest are lost with one short beep; keys typed while it is busy (pausing, or computing
// and only polling, as a run at full speed does) join them only as far as the 15 go, with another
// short beep each time the device looks and finds any lost.
//
// The page: shown before a blocking key read and before a delay (so before a beep, a tone over a
// delay); while the program computes and only polls, when a poll looks at the input and a frame's
// time has passed since the page was last shown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/device.h"
#include "console/key_queue.h"

namespace orv {

class BufferedDevice : public Device {
 public:
  KeyEvent ReadKey() override;
  bool KeyWaiting() override;
  void SetPointerReader(const PointerReader* reader) override { pointer_ = reader; }
  void Delay(int ms) override;
  void Present() override;

 protected:
  // How often a device looks at its input and paints while the program computes, for what each
  // costs it. A look hands over what was typed, and paints first when a frame is due.
  struct Pacing {
    int pollsPerClockRead;  // polls back to back read the clock only once in this many
    int64_t lookNs;         // a poll looks at the input at most this often
    int64_t frameNs;        // a look paints at most this often
  };
  explicit BufferedDevice(Pacing pacing) : pacing_(pacing) {}

  // A key as it is typed: the device's input hands every key over here, in order.
  void Typed(const KeyEvent& k) {
    if (!keys_.Push(k)) keysLost_ = true;
  }
  // Keys typed and not read yet.
  std::size_t KeysBuffered() const { return keys_.Size(); }

  // Hands over (Typed) whatever has been typed since the device last looked; with `wait`, first
  // waits until something comes (it may return with nothing, as after a resize).
  virtual void TakeInput(bool wait) = 0;
  // Makes the page as it stands now what the user sees.
  virtual void Paint() = 0;
  // Returns after `ms` milliseconds, with what was typed meanwhile handed over.
  virtual void PassTime(int ms) = 0;
  // The keyboard's own short beep for keys lost.
  virtual void ShortBeep() = 0;
  // The device's clock, in nanoseconds: it only has to move on, from no particular start.
  virtual int64_t NowNs() = 0;

  // Looks at the input, and paints first when a frame is due, if the last look is a look's time
  // ago.
  void LookIfDue();

 private:
  void Show();
  void Look(int64_t now);
  void KeepBuffered();
  // The mouse's events at the front of the buffer become the keys they stand for, or go.
  void TakePointerEvents();

  const Pacing pacing_;
  KeyQueue keys_;
  const PointerReader* pointer_ = nullptr;
  int pollsUntilClock_ = 0;  // the next poll reads the clock when this runs out
  int64_t lastLook_ = 0;
  int64_t lastPaint_ = 0;
  bool keysLost_ = false;  // since the last short beep
};

}  // namespace orv
