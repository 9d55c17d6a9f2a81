/*
 * Checks, mostly from small tables, how file masks are matched and split, and how names are sorted
 * and shortened for the directory listing. Names go in as UTF-8, and only the listing form comes
 * out in the code page.
 */
#include "files/store/dos_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "text/cp437.h"

namespace orv {
namespace {

TEST(MaskMatchesTest, WildcardsAndCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // A mask has to cover the whole name. A "*" takes any run, so "a*b*c" fits "axxbyyc" with "xx"
  // and "yy", while a "?" takes exactly one character and "p?og.tur" refuses "pog.tur". Case is
  // ignored for accented letters too.
  const Case cases[] = {
      {"*.tur", "prog.tur", true},
      {"*.tur", "prog.turx", false},
      {"*.tur", "prog.tur.bak", false},
      {"*.TUR", "Prog.Tur", true},
      {"p?og.tur", "prog.tur", true},
      {"p?og.tur", "pog.tur", false},
      {"?", "", false},
      {"*", "a.b", true},
      {"*.*", "README", true},  // as under DOS, "*.*" takes names without an extension
      {"prog.*", "prog", true},
      {"prog.*", "program", false},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"ñ*.tur", "Ñandú.TUR", true},
      {"prog.tur", "prog.tur", true},
      {"", "prog.tur", false},
      // A "*" of the mask matches whatever the name holds, a "*" of its own included.
      {"*", "*a", true},
      {"*.*", "*x.tur", true},
      {"*.*", "*", true},
      {"a*", "a**", true},
      {"a*", "a*b", true},
      {"*.tur", "**.tur", true},
      {"?*", "*", true},
      {"a*b", "a*c", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaskMatches(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

TEST(SplitMaskTest, DirectoryAndPattern) {
  EXPECT_EQ(SplitMask("*.tur").directory, ".");
  EXPECT_EQ(SplitMask("*.tur").pattern, "*.tur");
  EXPECT_EQ(SplitMask("progs/old/a*.tur").directory, "progs/old");
  EXPECT_EQ(SplitMask("progs/old/a*.tur").pattern, "a*.tur");
  EXPECT_EQ(SplitMask("/x.tur").directory, "/");
  // A mask that ends in a slash leaves an empty pattern, which matches no file.
  EXPECT_EQ(SplitMask("progs/").pattern, "");
}

TEST(NameLessTest, SortsWithoutCaseThenByBytes) {
  std::vector<std::string> names = {"b.tur", "a.tur", "C.tur", "A.tur"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NameLess(a, b); });
  // "A.tur" and "a.tur" are equal without case, so the smaller byte goes first.
  EXPECT_EQ(names, (std::vector<std::string>{"A.tur", "a.tur", "b.tur", "C.tur"}));
}

TEST(ListingNameTest, CodePageAndTwelveColumns) {
  EXPECT_EQ(ListingName("short.tur"), "short.tur");
  EXPECT_EQ(ListingName("añadir.tur"), std::string("añadir.tur"_cp437));
  EXPECT_EQ(ListingName("日本.tur"), "??.tur");
  EXPECT_EQ(ListingName("twelve12.tur"), "twelve12.tur");
  // Thirteen characters are one too many: eleven stay and the mark takes the twelfth column.
  EXPECT_EQ(ListingName("thirteen.turx"), std::string("thirteen.tu»"_cp437));
  EXPECT_EQ(ListingName("ñññññññññññññ.tur").size(), kListingNameColumns);
}

}  // namespace
}  // namespace orv
