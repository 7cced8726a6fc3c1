// Counts the pixels the start-up desktop writes, operation by operation. The desktop is compiled
// for this program with its calls of the screen services going to the counting services below
// (bench/counted_screen.h): each call is counted with the pixels it writes, clipped to the
// screen, and then passed on to the real service. Usage: desk16_pixel_count DATA
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gfx/screen.h"
#include "host/run/run.h"
#include "platform/machine.h"
#include "platform/video.h"

namespace {

enum Operation { kPlot, kLine, kFill, kRestore, kPrint, kSave, kModeSet, kOperations };
constexpr const char* kNames[kOperations] = {"PlotPixel",
                                             "DrawLine",
                                             "FillBox",
                                             "RestoreRect",
                                             "PrintText",
                                             "SaveRect (read)",
                                             "SetGraphicsMode (clear)"};
long long calls[kOperations], pixels[kOperations];

void Count(Operation op, long long written) {
  ++calls[op];
  pixels[op] += written;
}

bool OnScreen(long long x, long long y) { return x >= 0 && x < 640 && y >= 0 && y < 480; }

long long Span(long long a, long long b, long long limit) {
  const long long lo = std::max(std::min(a, b), 0LL), hi = std::min(std::max(a, b), limit - 1);
  return hi < lo ? 0 : hi - lo + 1;
}

// The on-screen steps of a line: one pixel per step along the longer axis, the shorter one
// rounded to nearest.
long long LinePixels(long long x1, long long y1, long long x2, long long y2) {
  const long long dx = x2 - x1, dy = y2 - y1;
  const bool x_major = std::llabs(dx) >= std::llabs(dy);
  const long long length = std::max(std::llabs(dx), std::llabs(dy));
  long long count = 0;
  for (long long i = 0; i <= length; ++i) {
    auto along = [&](long long d) {
      return length == 0 ? 0 : (2 * i * std::llabs(d) + length) / (2 * length) * (d < 0 ? -1 : 1);
    };
    const long long x = x_major ? x1 + (dx < 0 ? -i : i) : x1 + along(dx);
    const long long y = x_major ? y1 + along(dy) : y1 + (dy < 0 ? -i : i);
    count += OnScreen(x, y);
  }
  return count;
}

class EndAtOnce : public platform::HostPort {
 public:
  bool Poll() override { return false; }
};

}  // namespace

// The counting services declared in bench/counted_screen.h (not included here, where the names
// are the real services'): each counts, then calls the real service.
void CountedPlotPixel(int x, int y) {
  Count(kPlot, OnScreen(x, y));
  PlotPixel(x, y);
}
void CountedPlotPixel(int x, int y, int colour) {
  Count(kPlot, OnScreen(x, y));
  PlotPixel(x, y, colour);
}
void CountedDrawLine(int x1, int y1, int x2, int y2, int colour) {
  Count(kLine, LinePixels(x1, y1, x2, y2));
  DrawLine(x1, y1, x2, y2, colour);
}
void CountedFillBox(int x1, int y1, int x2, int y2, int colour) {
  Count(kFill, Span(x1, x2, 640) * Span(y1, y2, 480));
  FillBox(x1, y1, x2, y2, colour);
}
void CountedRestoreRect(int x, int y, const platform::SaveBuffer& buffer, int mode) {
  RestoreRect(x, y, buffer, mode);
  const auto& b = buffer.bytes;
  Count(kRestore, static_cast<long long>(b[0] | b[1] << 8) * (b[2] | b[3] << 8));
}
void CountedSaveRect(int x1, int y1, int x2, int y2, platform::SaveBuffer& buffer) {
  SaveRect(x1, y1, x2, y2, buffer);
  Count(kSave, Span(x1, x2, 640) * Span(y1, y2, 480));
}
void CountedPrintText(std::string_view text, platform::LineEnd end) {
  Count(kPrint, 128LL * static_cast<long long>(text.size()));
  PrintText(text, end);
}
void CountedPrintText(std::int16_t number, platform::LineEnd end) {
  Count(kPrint, 128LL * static_cast<long long>(std::to_string(std::abs(number)).size() + 2));
  PrintText(number, end);
}
void CountedSetGraphicsMode() {
  Count(kModeSet, 640 * 480);
  SetGraphicsMode();
}

int main(int argc, char** argv) {
  if (argc != 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: desk16_pixel_count DATA_DIR (the icon files)\n");
    return 2;
  }
  EndAtOnce host;
  const int status = host::RunDesktop(host);
  long long written = 0;
  std::printf("operation calls pixels\n");
  for (int op = 0; op < kOperations; ++op) {
    std::printf("%s\t%lld\t%lld\n", kNames[op], calls[op], pixels[op]);
    if (op < kSave) written += pixels[op];
  }
  std::printf("written\t%lld\n", written);
  return status;
}
