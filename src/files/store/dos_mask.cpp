#include "files/store/dos_mask.h"

#include <vector>

#include "text/ascii.h"
#include "text/cp437.h"

namespace orv {

namespace {

// Case folding for the letters a user of these masks types: ASCII and the accented Latin-1 letters.
constexpr char32_t Fold(char32_t c) {
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  return AsciiLower(c);
}

std::vector<char32_t> FoldedCodePoints(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  while (!s.empty()) {
    const Utf8Step step = DecodeUtf8(s);
    out.push_back(Fold(step.cp));
    s.remove_prefix(step.length);
  }
  return out;
}

// The classic wildcard walk: on a mismatch, let the last "*" take one more character. A "*" of the
// pattern is a wildcard whatever the name holds there, a "*" of the name included.
bool Matches(const std::vector<char32_t>& p, const std::vector<char32_t>& n) {
  std::size_t pi = 0, ni = 0;
  std::size_t starP = std::string::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (starP != std::string::npos) {
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool MaskMatches(std::string_view pattern, std::string_view name) {
  const auto n = FoldedCodePoints(name);
  if (Matches(FoldedCodePoints(pattern), n)) return true;
  const bool anyExtension = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
  if (!anyExtension || name.find('.') != std::string_view::npos) return false;
  return Matches(FoldedCodePoints(pattern.substr(0, pattern.size() - 2)), n);
}

MaskParts SplitMask(std::string_view mask) {
  const std::size_t slash = mask.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(mask)};
  const std::string_view dir = slash == 0 ? mask.substr(0, 1) : mask.substr(0, slash);
  return {std::string(dir), std::string(mask.substr(slash + 1))};
}

bool NameLess(std::string_view a, std::string_view b) {
  const auto fa = FoldedCodePoints(a);
  const auto fb = FoldedCodePoints(b);
  if (fa != fb) return fa < fb;
  return a < b;
}

std::string ListingName(std::string_view utf8Name) {
  std::string name = Utf8ToCp437(utf8Name);
  if (name.size() <= kListingNameColumns) return name;
  name.resize(kListingNameColumns - 1);
  return name + std::string("»"_cp437);
}

}  // namespace orv
