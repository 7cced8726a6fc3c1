// --speak and --speak-to in the window: the announcements (host/access/announcer.h) spoken by
// the voice (host/access/voice.h), heard through the host's sound device and written to the
// speech file (host/access/speech_file.h). A thread of its own speaks, so a poll never waits on
// speech: Say only puts the text in a queue. What is stale is not heard: when the screen moves
// on faster than speech keeps up, only the newest few announcements wait to be heard, and one
// that has waited too long is not played at all; the file still gets every one.
//
// For tests, DESK16_SPEECH_LOG=FILE stands in for the sound device: no device is opened, and
// each text that would have been heard is appended to FILE, one a line, once its sound is made.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <thread>

namespace host {

class SpeechFile;
class Voice;

// Where spoken sound is heard: the window's sound device (host/window/sound.h).
class SoundOut {
 public:
  virtual ~SoundOut() = default;
  // Plays `samples` (mono, at the voice's rate) and returns once they have been heard, or at
  // once after Cut.
  virtual void Play(std::span<const std::int16_t> samples) = 0;
  // From another thread: what plays is cut short, and nothing more is heard.
  virtual void Cut() = 0;
};

class Speech {
 public:
  // Speaks with the started `voice` to `out` (nullptr: heard nowhere, unless the test log stands
  // in) and into `file` (nullptr: none); `start` is the moment the file's time line counts from.
  // `err` gets the file's one failure line.
  Speech(Voice& voice, SoundOut* out, SpeechFile* file, std::chrono::steady_clock::time_point start,
         std::ostream& err);
  ~Speech();  // stops at once: what waits is dropped, what is being heard is cut off
  Speech(const Speech&) = delete;
  Speech& operator=(const Speech&) = delete;

  void Say(const std::string& text);
  // The run is over: what waits is heard (for at most kStaleAfter more) and all of it written,
  // then the file is finished at this moment.
  void Finish();

  // The test log's file (DESK16_SPEECH_LOG), when one is set.
  static std::optional<std::string> TestLog();

  // The newest announcements that may wait to be heard, and how long one may wait before it is
  // stale.
  static constexpr std::size_t kMostWaiting = 3;
  static constexpr std::chrono::seconds kStaleAfter{4};

 private:
  struct Waiting {
    std::string text;
    std::chrono::steady_clock::time_point since;
    bool heard = true;  // false: for the file only
  };
  void Speak();
  void Spoken(const Waiting& next);
  bool Heard() const { return out_ != nullptr || log_.has_value(); }

  Voice& voice_;
  SoundOut* out_;
  SpeechFile* file_;
  std::chrono::steady_clock::time_point start_;
  std::ostream& err_;
  std::optional<std::string> log_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Waiting> waiting_;
  bool busy_ = false;
  bool stopping_ = false, finishing_ = false, silent_ = false;
  std::thread thread_;
};

}  // namespace host
