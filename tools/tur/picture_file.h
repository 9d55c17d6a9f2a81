// A run's picture as a PNG file: the diagram drawn, what it shows said in its text chunks, and the
// file written whole or not at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/tur/picture.h"

namespace orv::tur {

// What the picture's text chunks say besides what the rows themselves tell.
struct PictureFacts {
  std::string program;  // the program's file, as it was named
  std::string ending;   // how the run ended, in words
};

// Draws the rows (with the automatic scale) and writes them to `path` as a PNG whose text chunks
// are "Software", "Program", "Steps" (of the last row), "Steps per row", "Ending", "Cells" (the
// first and last tape cell shown, "488..505") and "Description". Returns what went wrong, or
// nothing.
std::optional<std::string> WritePicture(const std::string& path, const SpaceTime& spaceTime,
                                        const PictureFacts& facts);

}  // namespace orv::tur
