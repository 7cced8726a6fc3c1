#include "host/shots/detail/film_encoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

#include "platform/video.h"

namespace host {

namespace {

int Collect(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<std::string*>(gif->UserData)
      ->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  return length;
}

}  // namespace

bool GifHeader(std::string& header, std::string& error) {
  std::string out;
  int code = 0;
  GifFileType* gif = EGifOpen(&out, Collect, &code);
  if (gif == nullptr) {
    error = GifErrorString(code);
    return false;
  }
  std::array<GifColorType, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const platform::Rgb& c = platform::kDefaultPalette[i];
    colours[i] = {c.r, c.g, c.b};
  }
  ColorMapObject* map = GifMakeMapObject(16, colours.data());
  EGifSetGifVersion(gif, true);
  bool ok = map != nullptr && EGifPutScreenDesc(gif, platform::kScreenWidth,
                                                platform::kScreenHeight, 4, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  // Played in a loop, as a film on a page is expected to be.
  const unsigned char loop[3] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
       EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
  if (ok) {
    header = out;
  } else {
    error = GifErrorString(gif->Error);
  }
  EGifCloseFile(gif, &code);  // its trailer goes to `out`, after the header was taken
  return ok;
}

FilmEncoder::FilmEncoder(int threads, Writer writer)
    : threads_(std::max(threads, 0)), writer_(std::move(writer)) {}

FilmEncoder::~FilmEncoder() { Finish(); }

int FilmEncoder::DefaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u));
}

// Every thread has an encoder of its own; where no thread can be started, the caller's encodes.
bool FilmEncoder::Start(std::string& header, std::string& error) {
  if (!GifHeader(header, error)) return false;
  for (int i = 0; i < threads_; ++i) {
    auto encoder = std::make_unique<GifFrameEncoder>();
    try {
      workers_.emplace_back(&FilmEncoder::Work, this, encoder.get());
    } catch (const std::system_error&) {
      break;
    }
    encoders_.push_back(std::move(encoder));
  }
  threads_ = static_cast<int>(workers_.size());
  if (threads_ == 0) here_ = std::make_unique<GifFrameEncoder>();
  return true;
}

void FilmEncoder::Fail(const std::string& why) {
  if (failed_) return;
  failed_ = true;
  error_ = why;
}

void FilmEncoder::Encode(FilmFrame frame) {
  std::unique_lock lock(mutex_);
  if (threads_ == 0) {
    if (failed_ || here_ == nullptr) return;
    std::string block, why;
    here_->Frame(frame, block);
    if (!writer_(block, why)) {
      Fail(why);
      return;
    }
    ++written_;
    if (spare_.size() < kMostSpare) spare_.push_back(std::move(frame.pixels));
    return;
  }
  if (jobs_.size() >= kMostWaiting) work_.notify_all();
  room_.wait(lock, [this] { return jobs_.size() < kMostWaiting || failed_; });
  if (failed_) return;
  auto job = std::make_unique<Job>();
  untaken_pixels_ += frame.pixels.size();
  job->frame = std::move(frame);
  jobs_.push_back(std::move(job));
  // Waking a thread costs several microseconds of this one's, more on a busy machine, and a
  // woken thread encodes every frame waiting: a run going at full speed wakes one for many
  // frames at a time, while a frame that comes at a person's pace is encoded at once, so that
  // the file keeps up with the screen; the film being ended wakes them all (see Finish).
  const auto now = std::chrono::steady_clock::now();
  if (untaken_++ == 0) oldest_untaken_ = now;
  const bool enough = untaken_ >= kWakeFor || untaken_pixels_ >= kWakeForPixels ||
                      now - oldest_untaken_ >= kWakeAfter || now - last_frame_ >= kWakeAfter;
  last_frame_ = now;
  if (enough && idle_ > 0) work_.notify_one();
}

std::vector<std::uint8_t> FilmEncoder::SpareBuffer() {
  std::lock_guard lock(mutex_);
  if (spare_.empty()) return {};
  auto roomiest = std::max_element(spare_.begin(), spare_.end(), [](const auto& a, const auto& b) {
    return a.capacity() < b.capacity();
  });
  std::vector<std::uint8_t> buffer = std::move(*roomiest);
  spare_.erase(roomiest);
  buffer.clear();
  return buffer;
}

// A thread takes the oldest frame nobody has taken, encodes it without the lock, and then
// writes every block that is next in the film's order.
void FilmEncoder::Work(GifFrameEncoder* encoder) {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [this] { return untaken_ > 0 || stopping_; });
    --idle_;
    if (untaken_ == 0) return;
    // Frames are taken in the film's order, so those not yet taken are the newest.
    Job* job = jobs_[jobs_.size() - static_cast<std::size_t>(untaken_)].get();
    --untaken_;
    untaken_pixels_ -= job->frame.pixels.size();
    const bool skip = failed_;
    lock.unlock();
    if (!skip) encoder->Frame(job->frame, job->block);
    lock.lock();
    if (spare_.size() < kMostSpare) spare_.push_back(std::move(job->frame.pixels));
    job->frame.pixels = {};
    job->done = true;
    WriteReady(lock);
  }
}

// One thread at a time writes, the lock let go while it does.
void FilmEncoder::WriteReady(std::unique_lock<std::mutex>& lock) {
  if (writing_) return;
  writing_ = true;
  while (!jobs_.empty() && jobs_.front()->done) {
    std::unique_ptr<Job> job = std::move(jobs_.front());
    jobs_.pop_front();
    const bool skip = failed_;
    lock.unlock();
    std::string why;
    const bool wrote = skip || writer_(job->block, why);
    lock.lock();
    if (!wrote) Fail(why);
    if (!skip && wrote) ++written_;
    room_.notify_all();
  }
  writing_ = false;
  room_.notify_all();
}

void FilmEncoder::Finish() {
  {
    std::unique_lock lock(mutex_);
    work_.notify_all();
    room_.wait(lock, [this] { return jobs_.empty(); });
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

// Without the lock: the film asks at every poll, while the threads may hold it.
bool FilmEncoder::failed() const { return failed_; }

std::string FilmEncoder::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

long FilmEncoder::written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

}  // namespace host
