// The keys typed and not read yet, kept as the PC's keyboard buffer keeps them. The PC holds 15
// keys for a program that is busy (a beep, a pause between steps); a key that comes while they are
// all taken is lost, and the PC answers it with a short beep of its own. So a flood of keys (a
// paste, a key held down) leaves at most 15 of them waiting, and a key typed after it is read
// within those 15 instead of behind the whole flood.
//
// A terminal or a page hands over keys in bursts (a paste comes all at once), faster than any
// keyboard could type them. A program that is reading takes them as they come, so a burst is kept
// whole until the program stops reading: then, as on the PC, the 15 oldest keys wait and the rest
// are lost, and the keys that come while it is busy join them only as far as the 15 go.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "console/pc_keys.h"

namespace orv {

class KeyQueue {
 public:
  static constexpr std::size_t kBufferKeys = 15;

  void Push(const KeyEvent& key) { keys_.push_back(key); }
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
};

}  // namespace orv
