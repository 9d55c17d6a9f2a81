// Holds the directory mask matcher to a plain reference: a table of which tail of the pattern
// matches which tail of the name, filled from the back, that any reader can check by eye. The input
// is a pattern and a name, split at the first zero byte, both taken as UTF-8 however malformed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "files/store/dos_mask.h"
#include "text/cp437.h"

namespace {

// Upper and lower case alike for ASCII and the accented capitals of Latin-1 (not the
// multiplication sign between them).
char32_t Lower(char32_t c) {
  const bool ascii = c >= U'A' && c <= U'Z';
  const bool latin = c >= 0xC0 && c <= 0xDE && c != 0xD7;
  return ascii || latin ? c | 0x20 : c;
}

std::vector<char32_t> Letters(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const orv::Utf8Step step = orv::DecodeUtf8(s.substr(i));
    out.push_back(Lower(step.cp));
    i += step.length;
  }
  return out;
}

// tail[i][j]: the pattern from letter i on matches the name from letter j on.
bool ReferenceMatch(std::string_view pattern, std::string_view name) {
  const auto p = Letters(pattern);
  const auto n = Letters(name);
  std::vector<std::vector<bool>> tail(p.size() + 1, std::vector<bool>(n.size() + 1, false));
  tail[p.size()][n.size()] = true;
  for (std::size_t i = p.size(); i-- > 0;) {
    for (std::size_t j = n.size() + 1; j-- > 0;) {
      const bool more = j < n.size();
      if (p[i] == U'*') {
        tail[i][j] = tail[i + 1][j] || (more && tail[i][j + 1]);  // takes nothing, or one more
      } else {
        tail[i][j] = more && (p[i] == U'?' || p[i] == n[j]) && tail[i + 1][j + 1];
      }
    }
  }
  return tail[0][0];
}

// As under DOS, a pattern that ends in ".*" also takes a name with no dot at all.
bool Reference(std::string_view pattern, std::string_view name) {
  if (ReferenceMatch(pattern, name)) return true;
  return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
         ReferenceMatch(pattern.substr(0, pattern.size() - 2), name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view name =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  if (orv::MaskMatches(pattern, name) != Reference(pattern, name)) std::abort();
  return 0;
}
