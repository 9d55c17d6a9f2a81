// A run's picture as a PNG file: the diagram drawn, what it shows said in its text chunks, and the
// file written whole or not at all.
#pragma once

#include <optional>
#include <string>

#include "tools/tur/context.h"
#include "tools/tur/picture.h"

namespace orv::tur {

// What the picture's text chunks say besides what the rows themselves tell.
struct PictureFacts {
  std::string program;  // the program's file, as it was named, shown safely
  std::string ending;   // how the run ended, in words
};

// Draws the rows (with the automatic scale) and the legend below them, and writes them to `path` ("-": standard output) as a
// PNG whose text chunks are "Software", "Program", "Steps" (of the last row), "Steps per row",
// "Ending", "Cells" (the first and last tape cell shown, "488..505") and "Description". A file is
// written as WriteOutput writes it. Returns the whole message of what went wrong
// ("NAME: cannot write it: REASON"), or nothing.
std::optional<std::string> WritePicture(const std::string& path, const SpaceTime& spaceTime,
                                        const PictureFacts& facts, Context& context);


}  // namespace orv::tur
