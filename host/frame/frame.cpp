#include "host/frame/frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/frame/pointer.h"
#include "platform/machine.h"

namespace host {

void ComposeFrame(std::uint8_t* frame, bool with_pointer) {
  platform::Machine& machine = platform::TheMachine();
  const std::uint8_t* screen = machine.video().pixels();
  std::copy(screen, screen + kFramePixels, frame);
  const platform::MouseDriver& mouse = machine.mouse();
  if (with_pointer && mouse.visible()) DrawPointer(frame, mouse.x(), mouse.y());
}

std::vector<std::uint8_t> FrameNow(bool with_pointer) {
  std::vector<std::uint8_t> frame(kFramePixels);
  ComposeFrame(frame.data(), with_pointer);
  return frame;
}

namespace {

// The changed columns of row y, first to last (both included); false when the row is unchanged.
bool RowChange(const std::uint8_t* now, const std::uint8_t* before, int y, int& first, int& last) {
  using platform::kScreenWidth;
  const std::uint8_t* a = now + y * kScreenWidth;
  const std::uint8_t* b = before + y * kScreenWidth;
  if (std::memcmp(a, b, kScreenWidth) == 0) return false;
  // Eight pixels a step (a row is 80 steps): pixel k of a step is its byte k.
  static_assert(std::endian::native == std::endian::little && kScreenWidth % 8 == 0);
  const auto differs = [&](int x) {
    std::uint64_t u, v;
    std::memcpy(&u, a + x, 8);
    std::memcpy(&v, b + x, 8);
    return u ^ v;
  };
  first = 0;
  while (differs(first) == 0) first += 8;
  first += std::countr_zero(differs(first)) / 8;
  last = kScreenWidth - 8;
  while (differs(last) == 0) last -= 8;
  last += 7 - std::countl_zero(differs(last)) / 8;
  return true;
}

}  // namespace

namespace {

bool Differ(const std::uint8_t* a, const std::uint8_t* b, int from, int to) {
  return from < to && std::memcmp(a + from, b + from, static_cast<std::size_t>(to - from)) != 0;
}

// The first row from `y` on, stepping by `step`, in which the columns of `within` differ; rows
// that are alike are passed over several at a time when the box is the screen's width.
int FirstRowThatDiffers(const std::uint8_t* now, const std::uint8_t* before, const Box& within,
                        int y, int step) {
  using platform::kScreenWidth;
  constexpr int kRowsAtOnce = 16;
  const bool whole_rows = within.left == 0 && within.right == kScreenWidth;
  for (; y >= within.top && y < within.bottom; y += step) {
    const int end = step > 0 ? y + kRowsAtOnce : y + 1;
    const int begin = step > 0 ? y : y + 1 - kRowsAtOnce;
    if (whole_rows && begin >= within.top && end <= within.bottom &&
        !Differ(now, before, begin * kScreenWidth, end * kScreenWidth)) {
      y += step * (kRowsAtOnce - 1);
      continue;
    }
    if (Differ(now + y * kScreenWidth, before + y * kScreenWidth, within.left, within.right))
      return y;
  }
  return -1;
}

}  // namespace

// The top and bottom rows that differ are found first; of the rows between, only the columns
// outside the box found so far are read, so that the box's inside is not compared again.
Box ChangedBoxWithin(const std::uint8_t* now, const std::uint8_t* before, const Box& within) {
  using platform::kScreenWidth;
  const int top = FirstRowThatDiffers(now, before, within, within.top, 1);
  if (top < 0) return Box{};
  const int bottom = FirstRowThatDiffers(now, before, within, within.bottom - 1, -1);
  int left = within.right, right = within.left;
  for (int y = top; y <= bottom; ++y) {
    const std::uint8_t* a = now + y * kScreenWidth;
    const std::uint8_t* b = before + y * kScreenWidth;
    if (Differ(a, b, within.left, left)) {
      int x = within.left;
      while (a[x] == b[x]) ++x;
      left = x;
      right = std::max(right, x + 1);
    }
    if (Differ(a, b, right, within.right)) {
      int x = within.right - 1;
      while (a[x] == b[x]) --x;
      right = x + 1;
    }
  }
  return {left, top, right, bottom + 1};
}

Box ChangedBox(const std::uint8_t* now, const std::uint8_t* before) {
  return ChangedBoxWithin(now, before, kWholeFrame);
}

namespace {

// The bands of ChangedBandsOf, made from the changed rows given from the top down.
class BandMaker {
 public:
  void Row(int y, int first, int last) {
    if (count_ > 0 && y - bands_[count_ - 1].bottom < ChangedBands::kBandGap) {
      Box& band = bands_[count_ - 1];
      band = {std::min(band.left, first), band.top, std::max(band.right, last + 1), y + 1};
      return;
    }
    bands_[count_++] = {first, y, last + 1, y + 1};
    if (count_ > ChangedBands::kMostBands) JoinNearest();
  }
  ChangedBands Result() const {
    ChangedBands result;
    result.count = count_;
    std::copy(bands_.begin(), bands_.begin() + count_, result.boxes.begin());
    return result;
  }

 private:
  // Too many: the two bands with the fewest unchanged rows between them become one.
  void JoinNearest() {
    int nearest = 0;
    for (int i = 1; i + 1 < count_; ++i) {
      if (bands_[i + 1].top - bands_[i].bottom < bands_[nearest + 1].top - bands_[nearest].bottom)
        nearest = i;
    }
    Box& joined = bands_[nearest];
    const Box& next = bands_[nearest + 1];
    joined = {std::min(joined.left, next.left), joined.top, std::max(joined.right, next.right),
              next.bottom};
    std::copy(bands_.begin() + nearest + 2, bands_.begin() + count_, bands_.begin() + nearest + 1);
    --count_;
  }

  // One more band than kept, so that a new band can be taken before the nearest two are joined.
  std::array<Box, ChangedBands::kMostBands + 1> bands_{};
  int count_ = 0;
};

// ChangedBandsOf over the rows y for which `read(y)` holds; the others are taken to be alike.
// Rows read one after another are compared several at a time first: a screen drawn again as it
// was is mostly alike.
template <class Read>
ChangedBands BandsOfRows(const std::uint8_t* now, const std::uint8_t* before, Read read) {
  using platform::kScreenHeight;
  using platform::kScreenWidth;
  constexpr int kRowsAtOnce = 16;
  BandMaker bands;
  for (int y = 0; y < kScreenHeight;) {
    if (!read(y)) {
      ++y;
      continue;
    }
    int end = y + 1;
    while (end < kScreenHeight && end - y < kRowsAtOnce && read(end)) ++end;
    if (!Differ(now, before, y * kScreenWidth, end * kScreenWidth)) {
      y = end;
      continue;
    }
    for (; y < end; ++y) {
      int first = 0, last = 0;
      if (RowChange(now, before, y, first, last)) bands.Row(y, first, last);
    }
  }
  return bands.Result();
}

}  // namespace

ChangedBands ChangedBandsOf(const std::uint8_t* now, const std::uint8_t* before) {
  return BandsOfRows(now, before, [](int) { return true; });
}

ChangedBands ChangedBandsOf(const std::uint8_t* now, const std::uint8_t* before,
                            const std::array<std::uint64_t, platform::kScreenHeight>& marks,
                            std::uint64_t since) {
  return BandsOfRows(now, before, [&](int y) { return marks[y] > since; });
}

void CopyBox(const std::uint8_t* from, std::uint8_t* to, const Box& box) {
  for (int y = box.top; y < box.bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * platform::kScreenWidth;
    std::copy(from + row + box.left, from + row + box.right, to + row + box.left);
  }
}

PictureState PictureNow() {
  platform::Machine& machine = platform::TheMachine();
  return {machine.video().generation(), machine.mouse().generation()};
}

}  // namespace host
