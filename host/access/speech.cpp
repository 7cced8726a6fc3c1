/*
 * Speaks queued texts on one thread. Say puts a text with its time in waiting_; Speak takes the
 * texts out oldest first, and Spoken makes the sound, adds it to the file and plays it. mutex_
 * guards the queue and the flags but is not held while a sound is made or played, so Say waits for
 * neither. A run ends through Finish, which drains the queue, or through the destructor alone,
 * which empties it.
 */
#include "host/access/speech.h"

#include <cstdlib>
#include <fstream>

#include "host/access/speech_file.h"
#include "host/access/voice.h"

namespace host {
namespace {

long long MsSince(std::chrono::steady_clock::time_point start,
                  std::chrono::steady_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at - start).count();
}

}  // namespace

std::optional<std::string> Speech::TestLog() {
  const char* log = std::getenv("DESK16_SPEECH_LOG");
  if (log == nullptr || *log == '\0') return std::nullopt;
  return std::string(log);
}

Speech::Speech(Voice& voice, SoundOut* out, SpeechFile* file,
               std::chrono::steady_clock::time_point start, std::ostream& err)
    : voice_(voice), out_(out), file_(file), start_(start), err_(err), log_(TestLog()) {
  // Started in the body, once the members the thread uses are initialised.
  thread_ = std::thread([this] { Speak(); });
}

Speech::~Speech() {
  // After Finish the thread is already joined, and nothing is left to do.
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

// Past the newest few, an announcement is no longer to be heard; without a file it is dropped.
void Speech::Say(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || finishing_) return;
    waiting_.push_back({text, std::chrono::steady_clock::now(), Heard()});
    std::size_t to_hear = 0;
    // Counted from the newest: with A, B, C and D waiting to be heard, D, C and B stay so and A,
    // the fourth, does not.
    for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it) {
      if (it->heard && ++to_hear > kMostWaiting) it->heard = false;
    }
    if (file_ == nullptr) std::erase_if(waiting_, [](const Waiting& w) { return !w.heard; });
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
    silent_ = true;  // the rest goes to the file only
    lock.unlock();
    if (out_ != nullptr) out_->Cut();
    lock.lock();
  }
  // From here Speak still empties the queue into the file, unheard, and returns; only after the
  // join may this thread touch the file.
  stopping_ = true;
  wake_.notify_one();
  lock.unlock();
  thread_.join();
  if (file_ != nullptr) file_->Finish(MsSince(start_, std::chrono::steady_clock::now()), err_);
}

void Speech::Speak() {
  for (;;) {
    Waiting next;
    {
      std::unique_lock lock(mutex_);
      done_.notify_all();
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;  // stopping, with nothing left for the file
      next = std::move(waiting_.front());
      waiting_.pop_front();
      const bool stale = std::chrono::steady_clock::now() - next.since > kStaleAfter;
      next.heard = next.heard && !stale && !silent_ && !stopping_;
      // Set under the same lock that took the text out, or Finish could see an empty queue while
      // the last text is still being spoken.
      busy_ = true;
    }
    Spoken(next);
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
}

// One announcement: its sound made once, written to the file at the moment it was said, and
// heard unless it went stale.
void Speech::Spoken(const Waiting& next) {
  const std::vector<std::int16_t> samples = voice_.Sound(next.text);
  if (file_ != nullptr) file_->Add(MsSince(start_, next.since), samples, err_);
  if (!next.heard || samples.empty()) return;
  if (out_ != nullptr) out_->Play(samples);
  if (log_) std::ofstream(*log_, std::ios::app) << next.text << "\n";
}

}  // namespace host
