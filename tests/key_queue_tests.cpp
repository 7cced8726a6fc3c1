// Keys on their way to the keyboard buffer: typed keys as a PC takes them, a paste fed in as the
// desktop drains the buffer, and what of a paste is dropped.
#include <gtest/gtest.h>

#include <string>

#include "host/live/key_queue.h"
#include "platform/keyboard.h"

namespace {

using platform::Keyboard;

// Takes every key waiting in the buffer, as characters.
std::string Drain(Keyboard& keyboard) {
  std::string taken;
  while (keyboard.waiting() > 0) taken += keyboard.Take();
  return taken;
}

TEST(KeyQueueTest, TypedKeysGoInAtOnceAndAFullBufferDropsThem) {
  Keyboard keyboard;
  host::KeyQueue queue;
  for (char c : std::string("abcdefghijklmnopq")) queue.Type({static_cast<std::uint8_t>(c), 0});
  EXPECT_TRUE(queue.HandOver(keyboard));
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(Drain(keyboard), "abcdefghijklmno");  // 15 held, p and q dropped
  EXPECT_FALSE(queue.HandOver(keyboard));
}

TEST(KeyQueueTest, APasteFollowsAsTheBufferDrainsAndTypedKeysComeAfterIt) {
  Keyboard keyboard;
  host::KeyQueue queue;
  const std::string text = "the quick brown fox jumps over the lazy dog";
  queue.Paste(text);
  std::string typed_in;
  ASSERT_TRUE(queue.HandOver(keyboard));
  EXPECT_EQ(keyboard.waiting(), Keyboard::kCapacity);  // at most what the buffer holds at once
  typed_in += keyboard.Take();                         // the desktop takes two keys
  typed_in += keyboard.Take();
  queue.Type({'!', 0});                                // typed while the paste goes in
  queue.Type({0, platform::scan::kLeft});
  while (!queue.empty()) {
    ASSERT_TRUE(queue.HandOver(keyboard));
    EXPECT_LE(keyboard.waiting(), Keyboard::kCapacity);
    typed_in += keyboard.Take();
  }
  typed_in += Drain(keyboard);
  EXPECT_EQ(typed_in, text + "!" + std::string("\0K", 2));
}

TEST(KeyQueueTest, OnlyPrintableCharactersArePasted) {
  Keyboard keyboard;
  host::KeyQueue queue;
  queue.Paste("a\tb\r\nc\x1b[2J\x7f d~\xE2\x82\xAC" "e\xC3\xA9" "f");  // tab, CR LF, escape, DEL, UTF-8
  queue.HandOver(keyboard);
  EXPECT_EQ(Drain(keyboard), "abc[2J d~ef");
  EXPECT_TRUE(queue.PasteCharacter(0x20AC));  // a character past ASCII, from the page: dropped
  EXPECT_TRUE(queue.empty());
}

TEST(KeyQueueTest, AMegabytePasteKeepsWhatAnyFieldTakesAndDropsTheRest) {
  Keyboard keyboard;
  host::KeyQueue queue;
  queue.Paste(std::string(1 << 20, 'x'));
  EXPECT_FALSE(queue.PasteCharacter('y'));  // full: the rest of a paste is dropped
  std::size_t typed = 0;
  while (queue.HandOver(keyboard)) typed += Drain(keyboard).size();
  EXPECT_EQ(typed, host::KeyQueue::kPasteLimit);
  queue.Paste("z");  // once drained, a new paste goes in
  queue.HandOver(keyboard);
  EXPECT_EQ(Drain(keyboard), "z");
}

}  // namespace
