// Directory masks as DOS users know them: a directory part, then a name pattern in which "*" stands
// for any run of characters and "?" for any one character, upper and lower case alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

// Whether the UTF-8 `name` matches the UTF-8 `pattern`. As under DOS, a pattern that ends in ".*"
// also takes names without any extension, so "*.*" takes every name.
bool MaskMatches(std::string_view pattern, std::string_view name);

// The directory a mask searches ("." when it names none) and the pattern of its last part.
struct MaskParts {
  std::string directory;
  std::string pattern;
};
MaskParts SplitMask(std::string_view mask);

// Name order for listings: letters compared without case, ties broken byte by byte.
bool NameLess(std::string_view a, std::string_view b);

// The columns of the directory window are 13 apart and DOS names filled at most 12 of them.
constexpr std::size_t kListingNameColumns = 12;
// A file name as the directory window shows it: in CP437, "?" for a character the code page lacks,
// and a name too long for its column cut to 11 characters and a "»" that says so.
std::string ListingName(std::string_view utf8Name);

}  // namespace orv
