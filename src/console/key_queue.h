// The keys typed and not read yet, kept as the PC's keyboard buffer keeps them: room for 15 keys,
// each with its character and scan code, taken out in the order they came. A key that comes while
// the buffer is full is lost; the PC answers it with a short beep of its own, which a device gives
// as it can. So a flood of keys (a paste, a key held down) never leaves more than 15 keys waiting,
// and a key typed after it is read within those 15.
#pragma once

#include <array>
#include <cstddef>

#include "console/pc_keys.h"

namespace orv {

class KeyQueue {
 public:
  static constexpr std::size_t kCapacity = 15;

  // Takes the key unless the buffer is full; false when the key is lost.
  constexpr bool Push(const KeyEvent& key) {
    if (Full()) return false;
    keys_[(first_ + size_) % kCapacity] = key;
    ++size_;
    return true;
  }
  // Takes the oldest key out. Only when there is one.
  constexpr KeyEvent Pop() {
    const KeyEvent key = keys_[first_];
    first_ = (first_ + 1) % kCapacity;
    --size_;
    return key;
  }
  constexpr const KeyEvent& Front() const { return keys_[first_]; }
  constexpr bool Empty() const { return size_ == 0; }
  constexpr bool Full() const { return size_ == kCapacity; }
  constexpr std::size_t Size() const { return size_; }
  constexpr void Clear() { first_ = size_ = 0; }

 private:
  std::array<KeyEvent, kCapacity> keys_{};
  std::size_t first_ = 0;
  std::size_t size_ = 0;
};

}  // namespace orv
