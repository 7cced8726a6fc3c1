/*
 * Encodes a film as an animated GIF, storing for each frame after the first only the box that
 * changed. A frame's delay comes before its pixels in the file but is known only when the next
 * change arrives, so one frame is always held back: Picture writes the one before, and Finish the
 * last. The encoder's bytes gather in a buffer that Flush appends to the file along with the
 * trailer. Open comes first, then Picture with times that don't go backwards, then Finish.
 */
#include "host/script/film.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>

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
  // Closing still calls Collect, which needs `buffer_`; members outlive the destructor's body. A
  // pending frame is not written here, only by Finish.
  if (gif_ != nullptr) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
  }
}

// The library takes any count but `length` for a failed write. This only stores bytes, so file
// errors show up in Flush.
int Film::Collect(GifFileType* gif, const unsigned char* bytes, int length) {
  auto* film = static_cast<Film*>(gif->UserData);
  film->buffer_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  return length;
}

// A failure sticks: Picture refuses every later frame, and Finish returns false.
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
  EGifSetGifVersion(gif_, true);
  // Sixteen colours need 4 bits a pixel.
  bool ok = map != nullptr && EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, 4, 0, map) ==
                                  GIF_OK;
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
  shown_.assign(kFramePixels, 0);
  if (!Flush()) {
    error = error_;
    return false;
  }
  return true;
}

bool Film::Picture(const std::uint8_t* composed, long long ms) {
  if (failed_ || gif_ == nullptr) return false;
  // The first picture is stored whole, so the zeros in `shown_` are never compared with it.
  const bool first = frames_ == 0 && !has_pending_;
  const Box box = first ? kWholeFrame : ChangedBox(composed, shown_.data());
  // An unchanged picture adds no frame; the pending one simply stays up longer.
  if (box.empty()) return true;
  // Must come before the copy below, since the pending frame's pixels are read from `shown_`.
  if (has_pending_ && !WritePending(ms)) return false;
  for (int y = box.top; y < box.bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * platform::kScreenWidth;
    std::copy(composed + row + box.left, composed + row + box.right,
              shown_.begin() + static_cast<std::ptrdiff_t>(row + box.left));
  }
  has_pending_ = true;
  pending_box_ = box;
  pending_ms_ = ms;
  return true;
}

// Encodes the pending frame, shown until `until_ms`, and appends it to the file.
bool Film::WritePending(long long until_ms) {
  const Box& box = pending_box_;
  const int width = box.right - box.left;
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  // Both times are rounded before subtracting, so errors don't pile up: frames at 0, 33, 67 and
  // 100 ms get delays of 3, 4 and 3, which add up to 10. The field has 16 bits, hence the cap.
  control.DelayTime = static_cast<int>(
      std::min<long long>(Centiseconds(until_ms) - Centiseconds(pending_ms_), 65535));
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
            EGifPutImageDesc(gif_, box.left, box.top, width, box.bottom - box.top, false,
                             nullptr) == GIF_OK;
  for (int y = box.top; ok && y < box.bottom; ++y) {
    ok = EGifPutLine(gif_, shown_.data() + y * kScreenWidth + box.left, width) == GIF_OK;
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
  // A repeated call does nothing but return the same result.
  if (gif_ == nullptr) return !failed_;
  if (!failed_ && has_pending_) WritePending(ms);
  int ignored = 0;
  EGifCloseFile(gif_, &ignored);  // its trailer goes to the buffer; the file has one already
  gif_ = nullptr;
  buffer_.clear();
  file_.Close();
  return !failed_;
}

}  // namespace host
