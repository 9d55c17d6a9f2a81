// The escape sequences terminals send for the PC's extended keys, kept as data in one table: a
// template per key crossed with the modifiers of its family of terminals, the way xterm and rxvt
// encode them, plus the few sequences that stand alone. The terminal device teaches curses every
// sequence the terminal's own entry lacks and decodes every one it reads through this table, so
// what a sequence means is written once, here. Beside it, as data too, the names curses gives the
// keys it knows from the terminal's entry alone (keyname(): "KEY_LEFT", "kLFT5", "KEY_F(13)").
//
// What the families send (from their terminfo entries and documentation):
//   xterm, VTE, konsole, tmux, screen   plain: CSI A..D, SS3 A..D (cursor keys in application
//                                        mode), CSI H / SS3 H, CSI F / SS3 F, CSI n ~, SS3 P..S
//                                        modified: CSI 1 ; m A..D H F P..S and CSI n ; m ~, where
//                                        m = 1 + Shift 1 + Alt 2 + Ctrl 4
//   rxvt, urxvt, Eterm                  CSI n ~ with the final byte for the modifiers: ~ alone,
//                                        $ Shift, ^ Ctrl, @ Ctrl+Shift ("\033[7^" is Ctrl+Home);
//                                        Shift+arrow CSI a..d, Ctrl+arrow SS3 a..d (Ctrl+Shift
//                                        sends the Shift form); Shift+F1..F10 send F11..F20
//                                        (CSI 23 ~ .. CSI 34 ~); Alt (Meta) puts an Esc in front
//   Linux console                        F1..F5 CSI [ A..E, Home CSI 1 ~, End CSI 4 ~
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_keys.h"

namespace orv {

// One sequence and the PC key it stands for.
struct KeySequence {
  std::string text;
  KeyEvent key;
};

// Every sequence of the table, each once.
const std::vector<KeySequence>& KnownSequences();

// The key that a function key stands for, by the name keyname() gives it ("KEY_LEFT",
// "KEY_F(13)", "kLFT5"): for the keys the terminal's entry defines that the sequences do not
// cover. KeyEvent{0, 0} (a key no reader accepts) for a name it does not know.
KeyEvent KeyFromName(std::string_view name);

// What a cursor key (the arrows, Home, End, PgUp, PgDn, Ins, Del) gives with Alt, from what it
// gives alone; none for any other key.
std::optional<KeyEvent> AltCursorKey(KeyEvent plain);

}  // namespace orv
