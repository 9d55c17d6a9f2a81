// The last chance of a program that was never saved: when the process is told to end, or loses
// its terminal, the program table goes to a new program file beside the current one, named so
// that "Cargar" loads it as its name is typed, and the work is not lost. This runs inside a signal
// handler, so it allocates nothing and calls nothing but open(), write(), fsync(), close() and
// unlink(): the name and the records are put together in fixed buffers, and the program's own
// strings are only read.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/store/program_file.h"
#include "machine/core/program.h"

namespace orv {

// Room for the longest name: a path and a file name of 255 CP437 characters each, three UTF-8
// bytes a character at most, "-rescueNNNN.tur" and the final NUL.
constexpr std::size_t kRescueNameCapacity = 2 * 255 * 3 + 32;

struct RescueName {
  std::array<char, kRescueNameCapacity> text{};  // the file, NUL-terminated
  std::size_t length = 0;
  std::size_t pathLength = 0;  // the bytes of the path prefix, at the start of text
  // What to type at the file-name prompt to load it (the path being the same): UTF-8,
  // NUL-terminated, at most kFileNameChars characters.
  std::array<char, 3 * kFileNameChars + 1> typed{};
  std::size_t typedLength = 0;
};

// Writes instructions 1..count, as a program file, to pathName + NAME + ".tur", NAME being the
// first of fileName + "-rescue", fileName + "-rescue2", "-rescue3", ... that names no file yet,
// with fileName cut short where NAME would not fit the prompt's kFileNameChars characters (NAME is
// "rescue", "rescue2", ... for an empty file name). An existing file is never touched. True when
// the whole program is on the disk under the names given back in `written`; a file left
// incomplete is removed again.
bool WriteRescueFile(std::string_view pathName, std::string_view fileName,
                     const ProgramTable& program, int16_t count, RescueName& written);

// What became of a program at the end the process did not choose.
enum class RescueOutcome : sig_atomic_t {
  kNotNeeded,  // the program is in a file already, is empty, or the signal does not call for it
  kWritten,    // written to the rescue file named in `written`
  kFailed,     // it could not be written there
};

// The care of the way out for the program, `saved` being whether it is marked saved, when signal
// `sig` is about to end the process. A save cut short leaves no file of its own behind, whatever
// the signal (the file it was saving stays wholly as it was, or wholly new once renamed). When the
// process is told to end (TERM, QUIT) or loses its terminal (HUP), a program that is in no file
// goes to a rescue file as WriteRescueFile writes it; a program that is empty, marked saved, or
// already in the file a save cut short has put in place needs none.
RescueOutcome RescueAtTheEnd(int sig, std::string_view pathName, std::string_view fileName,
                             const ProgramTable& program, int16_t count, bool saved,
                             RescueName& written);

}  // namespace orv
