/*
 * Checks that a key queue takes a whole burst while the program waits for a key, but holds only
 * the 15 oldest once it is busy.
 */
#include "console/key_queue.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(KeyQueueTest, ABusyProgramFindsTheFifteenOldestKeys) {
  KeyQueue q;
  EXPECT_FALSE(q.KeepBuffered()) << "nothing to lose";
  q.SetWaiting(true);
  for (uint8_t i = 0; i < 40; ++i) EXPECT_TRUE(q.Push({static_cast<uint8_t>('0' + i), i}));
  q.SetWaiting(false);
  EXPECT_EQ(q.Pop(), (KeyEvent{'0', 0})) << "a waiting program takes a burst as it comes";
  // Of the 39 keys left after the first pop, numbers 1 to 15 stay and 16 to 39 are dropped.
  EXPECT_TRUE(q.KeepBuffered());
  EXPECT_EQ(q.Size(), 15u);
  EXPECT_FALSE(q.KeepBuffered()) << "15 keys fit the buffer";
  EXPECT_FALSE(q.Push({key::kEsc, 1})) << "the buffer is full";
  EXPECT_EQ(q.Pop(), (KeyEvent{'1', 1}));
  EXPECT_TRUE(q.Push({key::kEsc, 1}));
  for (uint8_t i = 2; i <= 15; ++i)
    EXPECT_EQ(q.Pop(), (KeyEvent{static_cast<uint8_t>('0' + i), i}));
  EXPECT_EQ(q.Pop(), (KeyEvent{key::kEsc, 1})) << "the key typed after the flood comes next";
  EXPECT_TRUE(q.Empty());
}

}  // namespace
}  // namespace orv
