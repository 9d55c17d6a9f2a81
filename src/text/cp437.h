// Code page 437: the character set of the text screen. Every text the program keeps is a string of
// these bytes; the terminal shows each byte as the Unicode glyph below, and keys typed as Unicode
// letters come back to the program as their byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

// Unicode code point of the glyph of each byte. NUL and 0xFF are drawn as blanks.
inline constexpr std::array<char32_t, 256> kCp437Glyph = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,};

// The nearest printable ASCII character to each byte's glyph, for a terminal or a locale that
// cannot show the glyph: letters without their accents, lines as - | +, blocks as #, arrows as
// < > ^ v, and ? where nothing comes near.
inline constexpr std::string_view kCp437Ascii =
    " @@++++*#o#????*><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--24!<>###||||++||+++++"
    "+--|-+||++--|-+----++++++++#####"
    "aBGpEsutOOOd8oen=+><||/~o..vn2# ";
static_assert(kCp437Ascii.size() == 256);

// The byte whose glyph is `cp`, if any. The space, not NUL, answers for U+0020, and every printable
// ASCII character is its own byte.
constexpr std::optional<uint8_t> Cp437FromUnicode(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<uint8_t>(cp);
  for (int b = 1; b < 256; ++b) {
    if (b >= 0x20 && b < 0x7F) continue;
    if (kCp437Glyph[b] == cp) return static_cast<uint8_t>(b);
  }
  return std::nullopt;
}

// The UTF-8 form of one code point, in a buffer of its own: nothing allocated, so a signal handler
// may use it too.
struct Utf8Bytes {
  std::array<char, 4> bytes{};
  std::size_t length = 0;
};
constexpr Utf8Bytes EncodeUtf8(char32_t cp) {
  const auto b = [](char32_t v) { return static_cast<char>(v); };
  if (cp < 0x80) return {{b(cp)}, 1};
  if (cp < 0x800) return {{b(0xC0 | (cp >> 6)), b(0x80 | (cp & 0x3F))}, 2};
  if (cp < 0x10000) {
    return {{b(0xE0 | (cp >> 12)), b(0x80 | ((cp >> 6) & 0x3F)), b(0x80 | (cp & 0x3F))}, 3};
  }
  return {{b(0xF0 | (cp >> 18)), b(0x80 | ((cp >> 12) & 0x3F)), b(0x80 | ((cp >> 6) & 0x3F)),
           b(0x80 | (cp & 0x3F))},
          4};
}

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

// The UTF-8 text of a CP437 string, byte by byte through the glyph table.
std::string Cp437ToUtf8(std::string_view cp437);

// The nearest ASCII character to a code point: itself for ASCII, the nearest to a glyph of the code
// page (kCp437Ascii), and ? for anything else.
char NearestAscii(char32_t cp);

// The CP437 bytes of a UTF-8 text; a character without a CP437 byte (or a broken UTF-8 sequence)
// becomes `missing`.
std::string Utf8ToCp437(std::string_view utf8, char missing = '?');

// Decodes one UTF-8 sequence from the front of `s`; returns the code point and how many bytes it
// took, or {0xFFFD, 1} for a malformed sequence.
struct Utf8Step {
  char32_t cp;
  std::size_t length;
};
constexpr Utf8Step DecodeUtf8(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (n == 0 || s.size() < n) return {0xFFFD, 1};
  char32_t cp = b0 & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, n};
}

// A screen text written in the source as UTF-8 and turned into CP437 bytes at compile time, so the
// source reads as the screen does: "│Cargar    │"_cp437. A glyph outside the code page fails the
// build.
template <std::size_t N>
struct Utf8Literal {
  char chars[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
  }
};

template <std::size_t N>
struct Cp437Text {
  std::array<char, N> bytes{};
  std::size_t length = 0;
  constexpr std::string_view view() const { return {bytes.data(), length}; }
  constexpr operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }
  constexpr std::size_t size() const { return length; }
};

namespace detail {
// Deliberately not constexpr: reaching it in a constant evaluation is a compile error.
inline void GlyphOutsideCp437() {}
}  // namespace detail

template <Utf8Literal S>
consteval auto operator""_cp437() {
  Cp437Text<sizeof(S.chars)> out;
  const std::string_view in(S.chars, sizeof(S.chars) - 1);
  std::size_t i = 0;
  while (i < in.size()) {
    const Utf8Step step = DecodeUtf8(in.substr(i));
    const auto byte = Cp437FromUnicode(step.cp);
    if (!byte) detail::GlyphOutsideCp437();
    out.bytes[out.length++] = static_cast<char>(*byte);
    i += step.length;
  }
  return out;
}

}  // namespace orv
