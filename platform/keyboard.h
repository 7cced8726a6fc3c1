// The keyboard buffer: up to 15 keys, as a PC's holds; a key that finds it full is dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace platform {

// A key as the buffer holds it: its character code, or 0 and the scan code for an extended key.
struct Key {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
};

// Scan codes of the extended keys.
namespace scan {
constexpr std::uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                       kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83;
constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                       kF8 = 66, kF9 = 67, kF10 = 68, kF11 = 133, kF12 = 134;
}
constexpr std::uint8_t kEnter = 13, kEscape = 27, kBackspace = 8, kTab = 9;

class Keyboard {
 public:
  static constexpr int kCapacity = 15;
  void Reset() { keys_.clear(); taken_ = 0; }
  bool Push(Key key);  // false when the buffer was full and the key was dropped
  // The next key as the poll gives it: "" when none is waiting, one character, or two characters
  // of which the first is code 0 for an extended key.
  std::string Take();
  int waiting() const { return static_cast<int>(keys_.size()); }
  // How many keys have been taken so far; lets a host see that the system consumed input.
  std::uint64_t taken() const { return taken_; }

 private:
  std::deque<Key> keys_;
  std::uint64_t taken_ = 0;
};

}  // namespace platform
