// Setting the terminal up: the locale the glyphs go out in, the terminal's description, the modes
// curses reads and draws in, its colours, and the bytes that give the terminal back.
#pragma once

#include <string>
#include <string_view>

#include "console/terminal/terminal_colors.h"

namespace orv::terminal_setup {

// The locale the glyphs go out in: the user's where one is named (LC_ALL, LC_CTYPE or LANG), and
// a UTF-8 one where none is, as on many machines (CI among them) whose terminals show UTF-8 all
// the same. Returns whether it is UTF-8; under another (ISO-8859-1, a C locale named on purpose)
// the painter draws what that locale and the terminal's line-drawing set can show.
bool SetUpLocale();

// Looks the terminal type up before curses takes the terminal over, and makes sure it can place
// the cursor; false and a reason when it cannot be driven.
bool CanDrive(const std::string& term, int fd, std::string& error);

// A string capability of the current terminal, or empty when it has none.
std::string_view Capability(const char* name);

// Puts the current curses screen into the modes the device needs: every key as it comes, no
// echo, the keypad's sequences recognised, a short wait for an Esc alone.
void SetModes();

// Starts the terminal's colours and says what it offers; none under NO_COLOR.
ColorMode StartColors();

// Whether the terminal can hide its cursor (a VT100 cannot).
bool CanHideCursor();

// What endwin would send, for a signal handler that cannot call it; with `mouseOn`, the mouse's
// reports switched off too.
std::string ResetString(bool mouseOn = false);

}  // namespace orv::terminal_setup
