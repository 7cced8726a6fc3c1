#include "host/access/speech.h"

#include <cstdlib>
#include <fstream>

#include "host/access/voice.h"

namespace host {

std::optional<std::string> Speech::TestLog() {
  const char* log = std::getenv("DESK16_SPEECH_LOG");
  if (log == nullptr || *log == '\0') return std::nullopt;
  return std::string(log);
}

Speech::Speech(Voice& voice, SoundOut* out) : voice_(voice), out_(out), log_(TestLog()) {
  thread_ = std::thread([this] { Speak(); });
}

Speech::~Speech() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  wake_.notify_one();
  if (out_ != nullptr) out_->Cut();
  thread_.join();
}

void Speech::Say(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || finishing_) return;
    waiting_.push_back({text, std::chrono::steady_clock::now()});
    while (waiting_.size() > kMostWaiting) waiting_.pop_front();
  }
  wake_.notify_one();
}

void Speech::Finish() {
  if (!thread_.joinable()) return;
  std::unique_lock lock(mutex_);
  finishing_ = true;
  wake_.notify_one();
  const auto give_up = std::chrono::steady_clock::now() + kStaleAfter;
  if (!done_.wait_until(lock, give_up, [this] { return waiting_.empty() && !busy_; })) {
    silent_ = true;
    lock.unlock();
    if (out_ != nullptr) out_->Cut();
    lock.lock();
  }
  stopping_ = true;
  wake_.notify_one();
  lock.unlock();
  thread_.join();
}

void Speech::Speak() {
  for (;;) {
    Waiting next;
    {
      std::unique_lock lock(mutex_);
      done_.notify_all();
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      next = std::move(waiting_.front());
      waiting_.pop_front();
      if (silent_ || std::chrono::steady_clock::now() - next.since > kStaleAfter) continue;
      busy_ = true;
    }
    Spoken(next);
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
}

// One announcement: its sound made, then heard.
void Speech::Spoken(const Waiting& next) {
  const std::vector<std::int16_t> samples = voice_.Sound(next.text);
  if (samples.empty()) return;
  if (out_ != nullptr) out_->Play(samples);
  if (log_) std::ofstream(*log_, std::ios::app) << next.text << "\n";
}

}  // namespace host
