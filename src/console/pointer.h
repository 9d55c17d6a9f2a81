// The mouse as the readers take it: a click or a wheel notch is the key, or the keys, the user
// would have pressed there (a menu's item, the answer under the pointer, arrows to the clicked
// line). The reader that waits names what a click means through a PointerReader for that one
// read; a click that means nothing to it is dropped without a beep, as is every click while no
// reader waits for one (a run, a field).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "console/pc_keys.h"

namespace orv {

class PointerReader {
 public:
  // The keys `event` (a click or a wheel notch, at its cell) stands for; none drops it.
  virtual std::vector<KeyEvent> KeysFor(const KeyEvent& event) const = 0;

 protected:
  ~PointerReader() = default;
};

// A PointerReader from a function of the event.
template <class F>
class PointerKeys final : public PointerReader {
 public:
  explicit PointerKeys(F f) : f_(std::move(f)) {}
  std::vector<KeyEvent> KeysFor(const KeyEvent& event) const override { return f_(event); }

 private:
  F f_;
};

// `key` `n` times (none for n <= 0): the arrows that walk to a clicked place.
inline std::vector<KeyEvent> Repeated(KeyEvent key, int n) {
  return n > 0 ? std::vector<KeyEvent>(static_cast<std::size_t>(n), key) : std::vector<KeyEvent>{};
}

// A box that waits for Enter: any click is Enter.
inline const PointerReader& ClickIsEnter() {
  static const PointerKeys reader([](const KeyEvent& e) {
    return e.pointer == Pointer::kClick ? std::vector<KeyEvent>{Plain(13)}
                                        : std::vector<KeyEvent>{};
  });
  return reader;
}

}  // namespace orv
