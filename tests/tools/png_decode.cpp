/*
 * Feeds a PNG held in memory to libpng through a read callback, then copies the RGB pixels and the
 * text chunks into plain containers. A libpng error while reading, the callback's own included,
 * jumps back to the setjmp branch, which frees the reader and returns an empty result with ok
 * false.
 */
#include "tests/tools/png_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace orv::tur {
namespace {

struct Source {
  std::span<const uint8_t> bytes;
  std::size_t at = 0;
};

void ReadFromSource(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // Subtracting keeps the test free of overflow, since `at` never passes the size. png_error does
  // not return, so the copy below runs only when enough bytes remain.
  if (source->bytes.size() - source->at < length) png_error(png, "the file ends too soon");
  std::memcpy(data, source->bytes.data() + source->at, length);
  source->at += length;
}

}  // namespace

// Every C++ object lives from before setjmp to the end, so a longjmp from libpng skips no
// destructor.
DecodedPng DecodePng(std::span<const uint8_t> bytes) {
  DecodedPng decoded;
  Source source{bytes};
  std::vector<uint8_t> rgb;
  std::vector<png_bytep> lines;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  png_set_read_fn(png, &source, ReadFromSource);
  png_read_info(png, info);
  png_set_palette_to_rgb(png);
  png_set_strip_alpha(png);
  png_read_update_info(png, info);
  decoded.width = static_cast<int>(png_get_image_width(png, info));
  decoded.height = static_cast<int>(png_get_image_height(png, info));
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  rgb.resize(rowBytes * static_cast<std::size_t>(decoded.height));
  // The row pointers point into `rgb`, so it must have its final size before this loop.
  for (int y = 0; y < decoded.height; ++y) lines.push_back(rgb.data() + y * rowBytes);
  png_read_image(png, lines.data());
  png_read_end(png, info);
  png_textp texts = nullptr;
  const int count = png_get_text(png, info, &texts, nullptr);
  for (int i = 0; i < count; ++i) decoded.texts[texts[i].key] = texts[i].text;
  png_destroy_read_struct(&png, &info, nullptr);

  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    decoded.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  }
  // Three bytes make a pixel, so rows of another layout fail here: a 4x4 grey image gives 16
  // bytes, hence 5 pixels instead of 16.
  decoded.ok = decoded.pixels.size() == static_cast<std::size_t>(decoded.width) * decoded.height;
  return decoded;
}

}  // namespace orv::tur
