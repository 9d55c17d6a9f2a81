#include "text/words.h"

#include <algorithm>

#include "text/cp437.h"

namespace orv {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHexByte(std::string& out, unsigned value) {
  out += "\\x";
  out += kHex[(value >> 4) & 15];
  out += kHex[value & 15];
}

// A code point that would change what the terminal shows rather than show itself.
std::string Escape(char32_t cp) {
  switch (cp) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: break;
  }
  std::string out;
  if (cp < 0x20 || cp == 0x7F) {
    out = "\\";
    out += static_cast<char>('0' + ((cp >> 6) & 7));
    out += static_cast<char>('0' + ((cp >> 3) & 7));
    out += static_cast<char>('0' + (cp & 7));
  } else if (cp < 0xA0) {
    AppendHexByte(out, static_cast<unsigned>(cp));
  } else {
    // Four hex digits for the first plane, as C writes them, eight past it.
    const int digits = cp > 0xFFFF ? 8 : 4;
    out += '\\';
    out += cp > 0xFFFF ? 'U' : 'u';
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 15];
  }
  return out;
}

}  // namespace

std::size_t WellFormedUtf8(std::string_view s, char32_t& cp) {
  const Utf8Step step = DecodeUtf8(s);
  cp = step.cp;
  if (step.cp == 0xFFFD && step.length == 1) return 0;
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (step.length > 1 &&
      (cp < kLeast[step.length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
    return 0;
  }
  return step.length;
}

bool NeedsEscape(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return true;
  // Marks that reorder or hide text: the bidirectional controls and the invisible separators.
  if ((cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
      (cp >= 0x2060 && cp <= 0x2069) || cp == 0xFEFF) {
    return true;
  }
  // The noncharacters, which are no text at all: XML forbids U+FFFE and U+FFFF and YAML every
  // one of the last two of a plane, so a report that held them could not be read.
  return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

std::string Shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const std::size_t n = WellFormedUtf8(text.substr(i), cp);
    if (n == 0) {
      AppendHexByte(out, static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    if (NeedsEscape(cp)) {
      out += Escape(cp);
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : Shown(text)) {
    if (c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::size_t Columns(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string Plural(uint64_t n, std::string_view word) {
  std::string out = std::to_string(n);
  out += ' ';
  out += word;
  if (n != 1) out += 's';
  return out;
}

std::string DisplayName(std::string_view name) {
  return name == kStandardStream ? "standard input" : Shown(name);
}

}  // namespace orv
