// The keys typed and not read yet, kept as the PC's keyboard buffer keeps them. The PC holds 15
// keys for a program that is busy (a beep, a pause between steps); a key that comes while they are
// all taken is lost, and the PC answers it with a short beep of its own. So a flood of keys (a
// paste, a key held down) leaves at most 15 of them waiting, and a key typed after it is read
// within those 15 instead of behind the whole flood.
//
// A terminal or a page hands over keys in bursts (a paste comes all at once), faster than any
// keyboard could type them. A program that waits for a key takes them as they come, so a burst that
// comes while it waits is kept whole. Any other time (the program computes and only polls, or
// pauses, or beeps) the buffer holds 15 keys and a key beyond them is lost, as on the PC; when the
// program stops reading, the 15 oldest of a burst it was taking wait and the rest are lost too.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "console/pc_keys.h"

namespace orv {

class KeyQueue {
 public:
  static constexpr std::size_t kBufferKeys = 15;

  // A key typed: kept, unless the program is not waiting for keys and the buffer's 15 are taken,
  // when it is lost; false then.
  bool Push(const KeyEvent& key) {
    if (!waiting_ && keys_.size() >= kBufferKeys) return false;
    keys_.push_back(key);
    return true;
  }
  // Whether the program is waiting for a key now, so takes a burst whole.
  void SetWaiting(bool waiting) { waiting_ = waiting; }
  // Keys that stand for an event taken from the front, in its place and in order.
  void PushFront(const std::vector<KeyEvent>& keys) {
    keys_.insert(keys_.begin(), keys.begin(), keys.end());
  }
  const KeyEvent& Front() const { return keys_.front(); }
  bool Empty() const { return keys_.empty(); }
  std::size_t Size() const { return keys_.size(); }
  // Takes the oldest key out. Only when there is one.
  KeyEvent Pop() {
    const KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
  }

  // The program is about to be busy and reads nothing meanwhile, or has just been: the keys beyond
  // the buffer's 15 are lost. True when any was, so the device can give the short beep that says
  // so.
  bool KeepBuffered() {
    if (keys_.size() <= kBufferKeys) return false;
    keys_.resize(kBufferKeys);
    return true;
  }

 private:
  std::deque<KeyEvent> keys_;
  bool waiting_ = false;
};

}  // namespace orv
