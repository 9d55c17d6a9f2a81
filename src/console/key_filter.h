// The keyboard as most of the program reads it: the caller names the keys it is ready for, every
// other key is answered with a beep and ignored.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "text/char_set.h"

namespace orv {

// Waits for a key of `accept` and returns its code: the character code of a plain key, or the scan
// code of an extended key, in which case `extendedKey` is set. Both kinds are tested against the
// same set. With `echo`, an accepted printable plain key is written at the cursor. `pointer` says
// what a click means here (console/pointer.h); a click that means nothing is dropped silently.
uint8_t ReadKeyIn(Console& con, KeySet accept, bool& extendedKey, bool echo,
                  const PointerReader* pointer = nullptr);

// Waits for any key: its character code, or for an extended key its scan code x 256.
uint16_t ReadRawKey(Console& con);

// The refusal: a 400 Hz tone for 400 ms. Keys typed meanwhile wait in the keyboard buffer, as far
// as its 15 go.
void Beep(Console& con);

}  // namespace orv
