// --speak: the announcements (host/access/announcer.h) spoken aloud through espeak-ng, Debian's
// libespeak-ng1, loaded with dlopen only when speech is asked for. A thread of its own speaks, so
// a poll never waits on speech: Say only puts the text in a short queue. What is stale is
// dropped: when the screen moves on faster than speech keeps up, only the newest few
// announcements wait, and one that has waited too long is not spoken at all.
//
// For tests, DESK16_SPEECH_LOG=FILE has espeak-ng synthesise into memory instead of a sound
// device and appends to FILE, one a line, each text it made sound of.
#pragma once

#include <condition_variable>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace host {

class Speech {
 public:
  Speech();
  ~Speech();  // stops: what waits is dropped, what is being spoken is cut off
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;

  // Loads espeak-ng and starts speaking; false, with what is missing in `error`, when it cannot.
  bool Start(std::string& error);
  void Say(const std::string& text);

  // The newest announcements that may wait, and how long one may wait before it is stale.
  static constexpr std::size_t kMostWaiting = 3;
  static constexpr std::chrono::seconds kStaleAfter{4};
  // Words a minute: slower than espeak-ng's own 175, for a listener new to the desktop.
  static constexpr int kRate = 160;

 private:
  struct Library;
  void Speak();

  std::unique_ptr<Library> library_;
  std::mutex mutex_;
  std::condition_variable wake_;
  struct Waiting {
    std::string text;
    std::chrono::steady_clock::time_point since;
  };
  std::deque<Waiting> waiting_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace host
