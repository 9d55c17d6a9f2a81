// Gives the terminal back when the process ends some other way than through the device: a fatal
// signal, an uncaught exception, a stray exit(). Everything here can run inside a signal handler.
#pragma once

#include <string_view>

namespace orv::terminal_guard {

// Saves the terminal's modes and catches every signal whose default action ends the process
// (those not ignored), uncaught exceptions and exit(). Called before curses changes anything,
// so even a signal while curses starts up finds the modes to put back. A signal then ends the
// process as it would have without the guard, once the terminal is back.
void Install(int inFd, int outFd);

// What the program does when a signal is about to end it: `beforeRestore` runs first, with the
// terminal still as the program had it (the place for work that must not wait on a terminal that
// may be gone), `afterRestore` once the terminal is given back (the place for a word on standard
// error). Each gets the signal's number; either may be null. Both run with every signal blocked,
// at most once in the life of the process, inside the signal handler or as if there, so they may
// do only what a handler may.
using SignalHook = void (*)(int sig);
void SetSignalHooks(SignalHook beforeRestore, SignalHook afterRestore);
// The terminal went away and no hang-up signal came (or it comes late): the same way out as the
// hang-up's, hooks and all, taken once whichever of the two comes first; then ends the process
// with status 1.
[[noreturn]] void EndForLostTerminal();

// The bytes that put the terminal's display back (attributes, cursor, keypad, alternate screen),
// worked out once curses knows the terminal.
void SetResetString(std::string_view bytes);

// From now on the terminal is given back in good order (or was never taken): nothing to do.
void Disarm();

// Writes the reset bytes and puts the saved modes back, once. Async-signal-safe.
void RestoreNow();

}  // namespace orv::terminal_guard
