// Browser key events to PC keys. The page hands over each keydown as the browser names it
// (KeyboardEvent.key, the physical key's KeyboardEvent.code and the modifiers held), and it comes
// out as the character and scan codes the terminal device gives for the same key, so the rest of
// the program cannot tell a browser from a PC keyboard.
#pragma once

#include <optional>
#include <string_view>

#include "console/pc_keys.h"

namespace orv {

// The modifier keys held with a key, as bits: the PC's three (console/pc_keys.h), and two that
// only a browser reports.
namespace browser_mod {
constexpr unsigned kShift = modifier::kShift;
constexpr unsigned kAlt = modifier::kAlt;
constexpr unsigned kCtrl = modifier::kCtrl;
constexpr unsigned kAltGraph = 8;  // AltGr on layouts that compose characters with it
constexpr unsigned kMeta = 16;     // the Windows, Super or Command key
}  // namespace browser_mod

// The PC key for one keydown, or nothing when the key is the browser's own: a modifier pressed
// alone, a dead key that only starts a composed letter, a key the PC keyboard does not have, and
// the combinations the browser keeps (Ctrl+Tab, Ctrl+PgUp, Ctrl+PgDn, Ctrl+Shift+letter, Ctrl with
// + - 0 for the zoom, F11, F12, anything with Meta). A key the PC has but that gives no code, or a
// character outside code page 437, is KeyEvent{0, 0}, a key that no reader accepts, as in the
// terminal. A key the browser leaves unnamed ("Unidentified" or empty) is taken by its code when
// that is a named key's or a function key's.
std::optional<KeyEvent> KeyFromBrowser(std::string_view key, std::string_view code,
                                       unsigned modifiers);

}  // namespace orv
