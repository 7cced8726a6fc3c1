// A film's frames turned into GIF blocks (host/shots/gif_frame.h, the slow part of filming) and
// handed on in order. With threads, the blocks are encoded by a few threads of their own while
// the desktop goes on, each frame on its own (a GIF frame's LZW starts afresh), so the blocks are
// the very bytes one encoder on the caller's thread writes; without, each frame is encoded and
// written within Encode.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/shots/gif_frame.h"

namespace host {

// The GIF's header, written by giflib: signature, the 640x480 screen with the desktop's palette,
// played in a loop. False with giflib's reason.
bool GifHeader(std::string& header, std::string& error);

class FilmEncoder {
 public:
  // Takes each block, in the frames' order; false (with the reason) stops the film.
  using Writer = std::function<bool(std::string_view block, std::string& error)>;
  // At most this many frames wait for their threads; a film that outruns them waits for room.
  static constexpr std::size_t kMostWaiting = 256;
  // A thread is woken once this many frames, or four screens' worth of their pixels, wait for
  // one, or when a frame comes this long after the one before it or after the oldest waiting.
  static constexpr int kWakeFor = 64;
  static constexpr std::size_t kWakeForPixels = 4 * 640 * 480;
  static constexpr std::chrono::milliseconds kWakeAfter{50};
  // The pixel buffers of encoded frames kept for the frames to come.
  static constexpr std::size_t kMostSpare = 8;

  // `threads` 0 encodes on the caller's thread.
  FilmEncoder(int threads, Writer writer);
  ~FilmEncoder();
  FilmEncoder(const FilmEncoder&) = delete;
  FilmEncoder& operator=(const FilmEncoder&) = delete;

  // The header into `header`, and the threads started. False with the reason.
  bool Start(std::string& header, std::string& error);
  // Queues a frame; after a failure the frame is dropped.
  void Encode(FilmFrame frame);
  // An empty buffer for a frame's pixels: the roomiest of those the encoded frames left, which
  // spares the film a fresh allocation (and the system's page faults) for most frames.
  std::vector<std::uint8_t> SpareBuffer();
  // Waits until every queued frame is written, then stops the threads.
  void Finish();

  bool failed() const;
  std::string error() const;
  // The frames whose blocks were written.
  long written() const;
  // What a host that does not say asks for: a thread for each spare core, up to four.
  static int DefaultThreads();

 private:
  struct Job {
    FilmFrame frame;
    std::string block;
    bool done = false;
  };
  void Work(GifFrameEncoder* encoder);
  void WriteReady(std::unique_lock<std::mutex>& lock);
  void Fail(const std::string& why);

  int threads_;
  Writer writer_;
  std::unique_ptr<GifFrameEncoder> here_;  // with no threads
  std::vector<std::unique_ptr<GifFrameEncoder>> encoders_;
  std::vector<std::thread> workers_;
  mutable std::mutex mutex_;
  std::condition_variable work_, room_;
  std::deque<std::unique_ptr<Job>> jobs_;  // in the film's order, the oldest unwritten first
  std::vector<std::vector<std::uint8_t>> spare_;
  bool writing_ = false, stopping_ = false;
  std::atomic<bool> failed_ = false;  // set with the lock held
  std::string error_;
  long written_ = 0;
  int untaken_ = 0, idle_ = 0;
  std::size_t untaken_pixels_ = 0;
  std::chrono::steady_clock::time_point oldest_untaken_, last_frame_;
};

}  // namespace host
