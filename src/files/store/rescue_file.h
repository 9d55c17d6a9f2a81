// The last chance of a program that was never saved: when the process is told to end, or loses
// its terminal, the program table goes to a new file beside the current file name, so the work
// is not lost. This runs inside a signal handler, so it allocates nothing and calls nothing but
// open(), write(), fsync(), close() and unlink(): the name and the records are put together in
// fixed buffers, and the program's own strings are only read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "machine/core/program.h"

namespace orv {

// Room for the longest name: a path and a file name of 255 CP437 characters each, three UTF-8
// bytes a character at most, ".tur.save.NNNN" and the final NUL.
constexpr std::size_t kRescueNameCapacity = 2 * 255 * 3 + 32;

struct RescueName {
  std::array<char, kRescueNameCapacity> text{};  // NUL-terminated
  std::size_t length = 0;
};

// Writes instructions 1..count, as a program file, to the first of NAME.tur.save, NAME.tur.save.1,
// NAME.tur.save.2, ... that does not exist yet, NAME being pathName + fileName as the program file
// is named; an existing file is never touched. True when the whole program is on the disk under
// the name given back in `written`; a file left incomplete is removed again.
bool WriteRescueFile(std::string_view pathName, std::string_view fileName,
                     const ProgramTable& program, int16_t count, RescueName& written);

}  // namespace orv
