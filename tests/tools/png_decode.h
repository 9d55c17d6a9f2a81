// Reading a PNG file back with libpng, for the tests of the pictures.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "tools/tur/picture.h"

namespace orv::tur {

struct DecodedPng {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;                   // row by row
  std::map<std::string, std::string> texts;  // the text chunks, by keyword
  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The image in RGB and its texts; not ok when libpng refuses the bytes.
DecodedPng DecodePng(std::span<const uint8_t> bytes);

}  // namespace orv::tur
