#include "console/key_filter.h"

#include "console/pc_keys.h"

namespace orv {

void Beep(Console& con) {
  con.Sound(400);
  con.Delay(400);
  con.NoSound();
}

uint8_t ReadKeyIn(Console& con, KeySet accept, bool& extendedKey, bool echo,
                  const PointerReader* pointer) {
  for (;;) {
    extendedKey = false;
    uint8_t c = con.ReadKey(pointer);
    if (c == 0 && con.KeyPressed()) {
      c = con.ReadKey();
      extendedKey = true;
    }
    if (!accept.Has(c)) {
      // Ctrl-Z means something only to a reader that takes it; elsewhere it suspends, where the
      // device can.
      if (extendedKey || c != key::Ctrl('Z') || !con.Suspend()) Beep(con);
      continue;
    }
    if (echo && !extendedKey && c >= 32) con.Write(c);
    return c;
  }
}

uint16_t ReadRawKey(Console& con) {
  const KeyEvent k = con.ReadKeyEvent();
  if (k.ch != 0) return k.ch;
  return static_cast<uint16_t>(k.scan << 8);
}

}  // namespace orv
