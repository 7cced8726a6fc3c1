/*
 * Queues keys in arrival order and turns each into text only when it is taken.
 */
#include "platform/keyboard.h"

namespace platform {

bool Keyboard::Push(Key key) {
  if (waiting() >= kCapacity) return false;
  keys_.push_back(key);
  return true;
}

std::string Keyboard::Take() {
  if (keys_.empty()) return {};
  const Key key = keys_.front();
  keys_.pop_front();
  ++taken_;
  if (key.code != 0) return std::string(1, static_cast<char>(key.code));
  // Up, scan code 72, gives code 0 and then 'H'.
  return std::string{'\0', static_cast<char>(key.scan)};
}

}  // namespace platform
