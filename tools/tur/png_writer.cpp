#include "tools/tur/png_writer.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

namespace orv::tur {
namespace {

// Where libpng's output goes. An allocation that fails is reported to libpng after the exception is
// over, since libpng leaves by longjmp and no C++ object may be live across it.
struct Sink {
  std::vector<uint8_t>* bytes;
};

void WriteToSink(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    sink->bytes->insert(sink->bytes->end(), data, data + length);
  } catch (...) {
    failed = true;
  }
  if (failed) png_error(png, "out of memory");
}

void FlushSink(png_structp) {}

// Every C++ object the encoding needs exists before setjmp and outlives it, so a longjmp from
// libpng skips no destructor.
bool Encode(const Picture& picture, std::vector<png_text>& chunks, std::vector<png_color>& colours,
            std::vector<png_bytep>& lines, Sink& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, WriteToSink, FlushSink);
  // The fastest compression: it takes a third of the time of the default for files half again as
  // large, which for these pictures are a few kilobytes.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  if (!chunks.empty()) png_set_text(png, info, chunks.data(), static_cast<int>(chunks.size()));
  png_write_info(png, info);
  png_write_image(png, lines.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

}  // namespace

std::vector<uint8_t> EncodePng(const Picture& picture, std::span<const Rgb> palette,
                               const std::vector<PngText>& texts) {
  std::vector<png_color> colours;
  for (const Rgb& c : palette) colours.push_back({c.r, c.g, c.b});
  std::vector<png_bytep> lines;
  auto* pixels = const_cast<uint8_t*>(picture.pixels.data());  // libpng only reads them
  for (int y = 0; y < picture.height; ++y) {
    lines.push_back(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width));
  }
  std::vector<png_text> chunks;
  for (const PngText& t : texts) {
    png_text chunk{};
    chunk.compression = IsAscii(t.text) ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
    chunk.key = const_cast<char*>(t.key.c_str());
    chunk.text = const_cast<char*>(t.text.c_str());
    chunk.text_length = t.text.size();
    chunks.push_back(chunk);
  }
  std::vector<uint8_t> bytes;
  Sink sink{&bytes};
  if (!Encode(picture, chunks, colours, lines, sink)) return {};
  return bytes;
}

}  // namespace orv::tur
