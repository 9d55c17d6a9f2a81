// A picture as a PNG file's bytes, written by libpng.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/tur/picture.h"

namespace orv::tur {

// A text chunk: a keyword (Latin-1 letters, 1 to 79 of them) and its text (UTF-8).
struct PngText {
  std::string key;
  std::string text;
};

// The picture in its palette's colours as an indexed PNG, with the texts as text chunks (plain
// ones where the text is ASCII, international ones otherwise). Empty when libpng fails.
std::vector<uint8_t> EncodePng(const Picture& picture, std::span<const Rgb> palette,
                               const std::vector<PngText>& texts);

}  // namespace orv::tur
