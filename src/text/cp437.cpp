/*
 * Turns whole strings and single code points from the screen's one-byte characters to UTF-8 or
 * plain ASCII and back, using the header's glyph table and constexpr codecs.
 */
#include "text/cp437.h"

namespace orv {

void AppendUtf8(std::string& out, char32_t cp) {
  const Utf8Bytes u = EncodeUtf8(cp);
  out.append(u.bytes.data(), u.length);
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  // Where char is signed, byte 0xDA would index the table at -38 without the cast.
  for (char c : cp437) AppendUtf8(out, kCp437Glyph[static_cast<unsigned char>(c)]);
  return out;
}

std::string Utf8ToCp437(std::string_view utf8, char missing) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const Utf8Step step = DecodeUtf8(utf8.substr(i));
    const auto byte = Cp437FromUnicode(step.cp);
    out += byte ? static_cast<char>(*byte) : missing;
    i += step.length;
  }
  return out;
}

char NearestAscii(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<char>(cp);
  const std::optional<uint8_t> byte = Cp437FromUnicode(cp);
  return byte ? kCp437Ascii[*byte] : '?';
}

}  // namespace orv
