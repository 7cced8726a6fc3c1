/*
 * Encodes pictures as an animated GIF that grows on disk frame by frame. giflib hands its bytes to
 * Collect, which gathers them in buffer_, and Flush appends them to file_ once the header or a
 * frame is complete. A picture stays pending until a differing one or Finish arrives, because only
 * then is its delay known. Open comes first and Finish last; once failed_ is set, Picture takes
 * nothing more.
 */
#include "host/film.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/video.h"

namespace host {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

constexpr std::string_view kSignature = "GIF8";
constexpr std::string_view kTrailer = ";";

// Centiseconds from the film's start, rounded, so that the delays add up to the film's length
// however short each frame is.
long long Centiseconds(long long ms) { return (ms + 5) / 10; }

}  // namespace

Film::Film() = default;

Film::~Film() {
  if (gif_ != nullptr) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
  }
}

int Film::Collect(GifFileType* gif, const unsigned char* bytes, int length) {
  auto* film = static_cast<Film*>(gif->UserData);
  film->buffer_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  // giflib takes a count other than the one it asked for as a write error.
  return length;
}

void Film::Fail(const std::string& why) {
  failed_ = true;
  error_ = why;
}

bool Film::Flush() {
  std::string why;
  const bool written = file_.Append(buffer_, kTrailer, why);
  buffer_.clear();
  if (!written) Fail(why);
  return written;
}

bool Film::Open(const std::filesystem::path& path, std::string& error) {
  if (!file_.Open(path, kSignature, error)) return false;
  int code = 0;
  gif_ = EGifOpen(this, Collect, &code);
  if (gif_ == nullptr) {
    error = GifErrorString(code);
    return false;
  }
  std::array<GifColorType, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const platform::Rgb& c = platform::kDefaultPalette[i];
    colours[i] = {c.r, c.g, c.b};
  }
  ColorMapObject* map = GifMakeMapObject(16, colours.data());
  // The version goes out with the screen descriptor, so it must be set before it; the delay and
  // loop extensions need GIF89a.
  EGifSetGifVersion(gif_, true);
  bool ok = map != nullptr && EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, 4, 0, map) ==
                                  GIF_OK;
  // giflib keeps its own copy of the map, so this one is freed whether or not the call succeeded.
  GifFreeMapObject(map);
  // Played in a loop, as a film on a page is expected to be.
  const unsigned char loop[3] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
       EGifPutExtensionBlock(gif_, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
  if (!ok) {
    error = GifErrorString(gif_->Error);
    return false;
  }
  shown_.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  if (!Flush()) {
    error = error_;
    return false;
  }
  return true;
}

bool Film::Picture(const std::uint8_t* composed, long long ms) {
  if (failed_ || gif_ == nullptr) return false;
  int left = kScreenWidth, top = kScreenHeight, right = 0, bottom = 0;
  // The first picture is taken whole, even where it equals the zeros that Open put in shown_.
  const bool first = frames_ == 0 && !has_pending_;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* a = composed + y * kScreenWidth;
    const std::uint8_t* b = shown_.data() + y * kScreenWidth;
    if (!first && std::memcmp(a, b, kScreenWidth) == 0) continue;
    int l = 0, r = kScreenWidth - 1;
    if (!first) {
      while (a[l] == b[l]) ++l;
      while (a[r] == b[r]) --r;
    }
    left = std::min(left, l), right = std::max(right, r + 1);
    top = std::min(top, y), bottom = y + 1;
  }
  // Nothing differs, so the pending picture simply stays on longer.
  if (left >= right) return true;
  // The pending frame takes its pixels from shown_, so it must be encoded before the copy below
  // overwrites them.
  if (has_pending_ && !WritePending(ms)) return false;
  std::copy(composed, composed + shown_.size(), shown_.begin());
  has_pending_ = true;
  left_ = left, top_ = top, right_ = right, bottom_ = bottom;
  pending_ms_ = ms;
  return true;
}

// Encodes the pending frame, shown until `until_ms`, and appends it to the file.
bool Film::WritePending(long long until_ms) {
  GraphicsControlBlock control{};
  // Each frame stays in place under the next, which is why a frame need carry only its changed
  // box.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  // Subtracting rounded times keeps the rounding from piling up: pictures at 0, 16 and 33 ms start
  // at 0, 2 and 3, giving delays of 2 and 1. The cap is the largest value the 16-bit field holds.
  control.DelayTime = static_cast<int>(
      std::min<long long>(Centiseconds(until_ms) - Centiseconds(pending_ms_), 65535));
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
            EGifPutImageDesc(gif_, left_, top_, right_ - left_, bottom_ - top_, false, nullptr) ==
                GIF_OK;
  for (int y = top_; ok && y < bottom_; ++y) {
    ok = EGifPutLine(gif_, shown_.data() + y * kScreenWidth + left_, right_ - left_) == GIF_OK;
  }
  has_pending_ = false;
  if (!ok) {
    Fail(GifErrorString(gif_->Error));
    return false;
  }
  if (!Flush()) return false;
  ++frames_;
  return true;
}

bool Film::Finish(long long ms) {
  if (gif_ == nullptr) return !failed_;
  // The result can be dropped here, since a failed write sets failed_, which is returned below.
  if (!failed_ && has_pending_) WritePending(ms);
  int ignored = 0;
  EGifCloseFile(gif_, &ignored);  // its trailer goes to the buffer; the file has one already
  gif_ = nullptr;
  buffer_.clear();
  file_.Close();
  return !failed_;
}

}  // namespace host
