#include "console/key_queue.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(KeyQueueTest, HoldsFifteenKeysInOrderAndLosesTheSixteenth) {
  KeyQueue q;
  EXPECT_TRUE(q.Empty());
  for (int round = 0; round < 3; ++round) {  // around the ring more than once
    for (uint8_t i = 0; i < 15; ++i) EXPECT_TRUE(q.Push({static_cast<uint8_t>('a' + i), i}));
    EXPECT_TRUE(q.Full());
    EXPECT_FALSE(q.Push({'z', 0})) << "a key more than the buffer holds is lost";
    EXPECT_EQ(q.Size(), 15u);
    EXPECT_EQ(q.Pop(), (KeyEvent{'a', 0}));
    EXPECT_TRUE(q.Push({key::kEsc, 1})) << "one key read makes room for one";
    for (uint8_t i = 1; i < 15; ++i)
      EXPECT_EQ(q.Pop(), (KeyEvent{static_cast<uint8_t>('a' + i), i}));
    EXPECT_EQ(q.Front(), (KeyEvent{key::kEsc, 1}));
    EXPECT_EQ(q.Pop(), (KeyEvent{key::kEsc, 1}));
    EXPECT_TRUE(q.Empty());
  }
  q.Push({'x', 0});
  q.Clear();
  EXPECT_TRUE(q.Empty());
}

}  // namespace
}  // namespace orv
