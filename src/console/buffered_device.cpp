#include "console/buffered_device.h"

namespace orv {

void BufferedDevice::Show() {
  Paint();
  lastPaint_ = NowNs();
}

// The next look is due a look's time after the program got control back, not after it gave it
// away: whatever the device does meanwhile (the browser paints during its turn) does not eat into
// the program's time.
void BufferedDevice::Look(int64_t now) {
  if (now - lastPaint_ >= pacing_.frameNs) Show();
  TakeInput(false);
  lastLook_ = NowNs();
  // The program only polls: it is busy, and what came meanwhile waits within the 15 keys.
  KeepBuffered();
}

void BufferedDevice::LookIfDue() {
  const int64_t now = NowNs();
  if (now - lastLook_ >= pacing_.lookNs) Look(now);
}

// One short beep for the keys lost since the last, be it now or as they came.
void BufferedDevice::KeepBuffered() {
  const bool trimmed = keys_.KeepBuffered();
  if (trimmed || keysLost_) ShortBeep();
  keysLost_ = false;
}

void BufferedDevice::TakePointerEvents() {
  while (!keys_.Empty() && keys_.Front().pointer != Pointer::kNone) {
    const KeyEvent event = keys_.Pop();
    if (pointer_ != nullptr) keys_.PushFront(pointer_->KeysFor(event));
  }
}

KeyEvent BufferedDevice::ReadKey() {
  pollsUntilClock_ = 0;
  for (TakePointerEvents(); keys_.Empty(); TakePointerEvents()) {
    Show();
    // The program waits for keys as long as the device does, however it leaves the wait.
    struct Waiting {
      KeyQueue& keys;
      explicit Waiting(KeyQueue& k) : keys(k) { keys.SetWaiting(true); }
      ~Waiting() { keys.SetWaiting(false); }
    } waiting(keys_);
    TakeInput(true);
    lastLook_ = NowNs();
  }
  return keys_.Pop();
}

// Called once per step of a run: most calls are answered without a look at the input, and most of
// those without even a clock read.
bool BufferedDevice::KeyWaiting() {
  if (!keys_.Empty()) {
    TakePointerEvents();  // a click stops no run
    if (!keys_.Empty()) return true;
  }
  if (--pollsUntilClock_ > 0) return false;
  pollsUntilClock_ = pacing_.pollsPerClockRead;
  LookIfDue();
  TakePointerEvents();
  return !keys_.Empty();
}

void BufferedDevice::Delay(int ms) {
  pollsUntilClock_ = 0;
  if (ms <= 0) {
    LookIfDue();
    return;
  }
  // The program is busy for a while: as on the PC, 15 of the keys not read yet wait for it and
  // any more are lost.
  KeepBuffered();
  Show();
  PassTime(ms);
  lastLook_ = NowNs();
  // What was typed meanwhile joined the buffer within its 15 keys, as the PC's keyboard takes keys
  // while a program is busy; so a paste that comes in pieces cannot queue behind the buffer.
  KeepBuffered();
}

void BufferedDevice::Present() { Show(); }

}  // namespace orv
