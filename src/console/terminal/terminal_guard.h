// Gives the terminal back when the process ends some other way than through the device: a fatal
// signal, an uncaught exception, a stray exit(). Everything here can run inside a signal handler.
#pragma once

#include <string_view>

namespace orv::terminal_guard {

// Saves the terminal's modes and catches TERM, INT, QUIT, HUP, SEGV, BUS, FPE, ILL and ABRT
// (those not ignored), uncaught exceptions and exit(). Called before curses changes anything,
// so even a signal while curses starts up finds the modes to put back.
void Install(int inFd, int outFd);

// The bytes that put the terminal's display back (attributes, cursor, keypad, alternate screen),
// worked out once curses knows the terminal.
void SetResetString(std::string_view bytes);

// From now on the terminal is given back in good order (or was never taken): nothing to do.
void Disarm();

// Writes the reset bytes and puts the saved modes back, once. Async-signal-safe.
void RestoreNow();

}  // namespace orv::terminal_guard
