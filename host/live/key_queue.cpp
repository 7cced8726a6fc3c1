#include "host/live/key_queue.h"

namespace host {

bool KeyQueue::PasteCharacter(unsigned code) {
  if (pasted_.size() >= kPasteLimit) return false;
  if (code >= 32 && code <= 126) pasted_.push_back({static_cast<std::uint8_t>(code), 0});
  return true;
}

void KeyQueue::Paste(std::string_view text) {
  for (char c : text) {
    if (!PasteCharacter(static_cast<unsigned char>(c))) return;
  }
}

bool KeyQueue::HandOver(platform::Keyboard& keyboard,
                        const std::function<void(platform::Key)>& pushed) {
  bool handed = false;
  if (pasted_.empty()) {
    for (platform::Key key : typed_) {
      keyboard.Push(key);  // a full buffer drops the key
      if (pushed) pushed(key);
    }
    handed = !typed_.empty();
  } else {
    for (platform::Key key : typed_) pasted_.push_back(key);
  }
  typed_.clear();
  while (!pasted_.empty() && keyboard.waiting() < platform::Keyboard::kCapacity) {
    keyboard.Push(pasted_.front());
    if (pushed) pushed(pasted_.front());
    pasted_.pop_front();
    handed = true;
  }
  return handed;
}

void KeyQueue::Clear() {
  typed_.clear();
  pasted_.clear();
}

}  // namespace host
