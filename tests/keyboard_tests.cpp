/*
 * Drives platform::Keyboard as a bounded first-in, first-out buffer: Push reports whether a key
 * was kept, Take removes the oldest as a string, and an empty string means nothing was waiting.
 * Each test builds its own Keyboard, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"

namespace {

using platform::Key;
using platform::Keyboard;

TEST(KeyboardTest, HoldsFifteenKeysAndDropsTheRest) {
  Keyboard keyboard;
  for (int i = 0; i < Keyboard::kCapacity; ++i)
    EXPECT_TRUE(keyboard.Push({static_cast<std::uint8_t>('a' + i), 0})) << i;
  // A full buffer refuses the new key and keeps the older ones, so the text drained below still
  // begins at a and ends at o.
  EXPECT_FALSE(keyboard.Push({'z', 0}));
  EXPECT_FALSE(keyboard.Push({0, platform::scan::kUp}));
  EXPECT_EQ(keyboard.waiting(), 15);
  std::string taken;
  for (std::string key = keyboard.Take(); !key.empty(); key = keyboard.Take()) taken += key;
  EXPECT_EQ(taken, "abcdefghijklmno");
  EXPECT_EQ(keyboard.taken(), 15u);
  // Taking one key makes room for one more.
  for (int i = 0; i < Keyboard::kCapacity; ++i) keyboard.Push({'x', 0});
  keyboard.Take();
  EXPECT_TRUE(keyboard.Push({'y', 0}));
  EXPECT_FALSE(keyboard.Push({'y', 0}));
}

TEST(KeyboardTest, TakeGivesOneCharacterOrCodeZeroAndTheScanCode) {
  Keyboard keyboard;
  EXPECT_EQ(keyboard.Take(), "");
  keyboard.Push({'A', 30});
  keyboard.Push({0, platform::scan::kF12});
  keyboard.Push({platform::kEnter, 28});
  keyboard.Push({0, platform::scan::kLeft});
  keyboard.Push({0xE9, 0});
  EXPECT_EQ(keyboard.Take(), "A");
  // The length 2 is needed because a plain C string would stop at the zero byte; F12 comes as 0
  // and then 0x86.
  EXPECT_EQ(keyboard.Take(), std::string("\0\x86", 2));
  EXPECT_EQ(keyboard.Take(), "\r");
  EXPECT_EQ(keyboard.Take(), std::string("\0K", 2));
  EXPECT_EQ(keyboard.Take(), "\xE9");
  EXPECT_EQ(keyboard.Take(), "");
  // An empty poll takes nothing.
  EXPECT_EQ(keyboard.taken(), 5u);
}

TEST(KeyboardTest, ResetEmptiesTheBufferAndTheCount) {
  Keyboard keyboard;
  keyboard.Push({'a', 0});
  keyboard.Push({'b', 0});
  keyboard.Take();
  keyboard.Reset();
  EXPECT_EQ(keyboard.waiting(), 0);
  EXPECT_EQ(keyboard.taken(), 0u);
  EXPECT_EQ(keyboard.Take(), "");
}

}  // namespace
