#include "host/shots/film.h"

#include <algorithm>

#include "host/shots/detail/film_encoder.h"
#include "platform/video.h"

namespace host {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

constexpr std::string_view kTrailer = ";";
const FileKind kFilmKind = {"GIF8", "a GIF picture", "a film replaces only an earlier GIF", true};

// Centiseconds from the film's start, rounded, so that the delays add up to the film's length
// however short each frame is.
long long Centiseconds(long long ms) { return (ms + 5) / 10; }

}  // namespace

Film::Film(FilmOptions options) : options_(options) {}

Film::~Film() {
  if (encoder_) encoder_->Finish();
}

bool Film::failed() const { return (encoder_ && encoder_->failed()) || !closing_error_.empty(); }

std::string Film::error() const {
  if (!closing_error_.empty()) return closing_error_;
  return encoder_ ? encoder_->error() : std::string();
}

long Film::frames() const { return encoder_ ? encoder_->written() : 0; }

bool Film::Open(const std::filesystem::path& path, std::string& error, bool new_name_only) {
  if (!file_.Open(path, kFilmKind, error, new_name_only)) return false;
  const int threads =
      options_.encoders < 0 ? FilmEncoder::DefaultThreads() : options_.encoders;
  // Each block goes to the file with the trailer after it, so the film is whole after each. The
  // film takes its name with its first frame: until then an earlier film there is kept.
  encoder_ = std::make_unique<FilmEncoder>(
      threads, [this](std::string_view block, std::string& why) {
        return file_.Append(block, kTrailer, why) && file_.Keep(why);
      });
  std::string header, ignored;
  if (!encoder_->Start(header, error) || !file_.Append(header, kTrailer, error)) {
    encoder_.reset();
    file_.Close(ignored);
    return false;
  }
  shown_.assign(kFramePixels, 0);
  return true;
}

bool Film::Picture(const std::uint8_t* composed, const MayDiffer& may_differ, long long ms) {
  if (!encoder_ || !file_.is_open() || failed()) return false;
  MayDiffer changed;  // the changes inside each box
  if (started_) {
    for (const Box& within : may_differ) {
      changed.Add(ChangedBoxWithin(composed, shown_.data(), OnScreen(within)));
    }
  } else {
    changed.Add(kWholeFrame);
  }
  Box box;
  for (const Box& part : changed) box = Joined(box, part);
  if (box.empty()) return true;
  started_ = true;
  const bool short_one =
      has_pending_ && Centiseconds(ms) - Centiseconds(pending_ms_) < kShortestShownCs;
  if (has_pending_ && short_one && !options_.every_picture) {
    pending_box_ = Joined(pending_box_, box);  // the pending frame now shows this picture
  } else {
    if (has_pending_ && !Send(ms)) return false;
    pending_box_ = box;
    pending_ms_ = ms;
  }
  has_pending_ = true;
  for (const Box& part : changed) CopyBox(composed, shown_.data(), part);
  return !failed();
}

// The pending frame, shown until `until_ms`, to the encoder: only its box is copied.
bool Film::Send(long long until_ms) {
  FilmFrame frame;
  frame.box = pending_box_;
  frame.delay_cs = static_cast<int>(
      std::min<long long>(Centiseconds(until_ms) - Centiseconds(pending_ms_), 65535));
  const Box& box = pending_box_;
  const int width = box.right - box.left;
  frame.pixels = encoder_->SpareBuffer();
  frame.pixels.reserve(static_cast<std::size_t>(width) * (box.bottom - box.top));
  for (int y = box.top; y < box.bottom; ++y) {
    const auto row = shown_.begin() + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
    frame.pixels.insert(frame.pixels.end(), row + box.left, row + box.right);
  }
  has_pending_ = false;
  encoder_->Encode(std::move(frame));
  return !failed();
}

bool Film::Finish(long long ms) {
  if (!encoder_ || !file_.is_open()) return !failed();
  if (!failed() && has_pending_) Send(ms);
  encoder_->Finish();
  std::string why;
  if (!file_.Close(why) && !failed()) closing_error_ = why;
  return !failed();
}

std::string FilmEndsEarly(const std::string& name, const Film& film) {
  const long frames = film.frames();
  return "desk16: cannot write the film " + name + ": " + film.error() + "; it ends after " +
         std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

}  // namespace host
