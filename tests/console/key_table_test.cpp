// The check the readers' key tables lean on: each reader asserts at compile time that no key of its
// table is listed twice, and a check that always agreed would let a dead binding through unseen.
// (How a table's keys are looked up and accepted, the readers' own tests show.)
#include "console/key_table.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

enum class Act : uint8_t { kA, kB };

// Plain H and Up share the code 72 but are two keys.
constexpr KeyBinding<Act> kPlainAndExtended[] = {{Plain('H'), Act::kA},
                                                 {Extended(scan::kUp), Act::kB}};
constexpr KeyBinding<Act> kTwice[] = {
    {Plain('H'), Act::kA}, {Extended(scan::kDown), Act::kB}, {Plain('H'), Act::kB}};

TEST(KeyTableTest, EachKeyOnceTellsAKeyTwiceFromOneCodeOfBothKinds) {
  EXPECT_TRUE(EachKeyOnce(kPlainAndExtended));
  EXPECT_FALSE(EachKeyOnce(kTwice));
}

}  // namespace
}  // namespace orv
