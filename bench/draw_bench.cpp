// Google Benchmark figures for the drawing primitives, the whole start-up desktop and the
// headless script parser. Every drawing benchmark reports pixels/s: the pixels the operation
// writes (or, for SaveRect, reads) per second; for the start-up desktop, screen pixels (a whole
// 640x480 desktop) per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/icon.h"
#include "gfx/screen.h"
#include "gfx/text.h"
#include "host/run/run.h"
#include "host/script/script.h"
#include "platform/machine.h"
#include "tests/support/power_on.h"

namespace {

using platform::SaveBuffer;
using platform::TheMachine;

void Pixels(benchmark::State& state, double per_iteration) {
  state.counters["pixels"] = benchmark::Counter(
      per_iteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void FreshScreen() {
  PowerOn();
  SetGraphicsMode();
}

// Each pass fills with the other of two colours, so every pixel really changes.
void BM_FillBox(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  FreshScreen();
  int colour = 1;
  for (auto _ : state) {
    FillBox(0, 0, w - 1, h - 1, colour);
    colour ^= 3;
  }
  Pixels(state, w * h);
}
BENCHMARK(BM_FillBox)->Args({16, 16})->Args({120, 20})->Args({640, 480});

void BM_DrawLine(benchmark::State& state) {
  struct Line {
    int x1, y1, x2, y2, pixels;
  };
  const Line lines[] = {{0, 0, 639, 0, 640}, {0, 0, 0, 479, 480}, {0, 0, 639, 479, 640}};
  const Line& line = lines[state.range(0)];
  FreshScreen();
  int colour = 1;
  for (auto _ : state) {
    DrawLine(line.x1, line.y1, line.x2, line.y2, colour);
    colour ^= 3;
  }
  Pixels(state, line.pixels);
  state.SetLabel(state.range(0) == 0 ? "level" : state.range(0) == 1 ? "upright" : "slanted");
}
BENCHMARK(BM_DrawLine)->Arg(0)->Arg(1)->Arg(2);

// A screen of every colour, so the saved planes are all in use.
void PatternScreen() {
  FreshScreen();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) PlotPixel(x, y, (x * 7 + y * 3) % 16);
}

// The background tile (8x8) and the Run dialog's rectangle (326x131).
struct Rect {
  int x1, y1, x2, y2;
  double pixels() const { return (x2 - x1 + 1.0) * (y2 - y1 + 1.0); }
};
const Rect kRects[] = {{0, 0, 7, 7}, {130, 170, 455, 300}};

void BM_SaveRect(benchmark::State& state) {
  const Rect& r = kRects[state.range(0)];
  PatternScreen();
  static SaveBuffer buffer;
  for (auto _ : state) {
    SaveRect(r.x1, r.y1, r.x2, r.y2, buffer);
    benchmark::DoNotOptimize(buffer.bytes.data());
  }
  Pixels(state, r.pixels());
}
BENCHMARK(BM_SaveRect)->Arg(0)->Arg(1);

// The tile is stamped along the rows of a patterned screen, one image over and over, as the
// background is drawn. The Run dialog's rectangle alternates two images, so each is decoded anew.
void BM_RestoreRect(benchmark::State& state) {
  const Rect& r = kRects[state.range(0)];
  const int mode = static_cast<int>(state.range(1));
  static SaveBuffer images[2];
  PatternScreen();
  SaveRect(r.x1, r.y1, r.x2, r.y2, images[0]);
  SaveRect(r.x1 + 1, r.y1, r.x2 + 1, r.y2, images[1]);
  const bool tile = state.range(0) == 0;
  int x = 0, which = 0;
  for (auto _ : state) {
    RestoreRect(tile ? x : r.x1, r.y1, images[which], mode);
    x = x == 632 ? 0 : x + 8;
    which = tile ? 0 : which ^ 1;
  }
  Pixels(state, r.pixels());
  state.SetLabel(tile ? "the tile, one image" : "the Run dialog's rectangle, two images in turn");
}
BENCHMARK(BM_RestoreRect)->Args({0, 3})->Args({0, 4})->Args({1, 3})->Args({1, 4});

constexpr char kLoading[] = "Loading Back Ground, Please Wait...";

// Pixels one DrawText of `text` plots: its glyph pixels, twice with a shadow.
int TextPixels(const char* text) {
  FreshScreen();
  DrawText(text, 0, 10, 15, NoShadow);
  int lit = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) lit += TheMachine().video().pixel(x, y) != 0;
  return 2 * lit;
}

void BM_DrawText(benchmark::State& state) {
  const int pixels = TextPixels(kLoading);
  FreshScreen();
  for (auto _ : state) DrawText(kLoading, 200, 200, 8, 7);
  Pixels(state, pixels);
}
BENCHMARK(BM_DrawText);

// Pixels DrawIcon plots for the icon file: every colour value that is not transparent (99).
int IconPixels(const std::string& file) {
  std::ifstream in(file);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (char& c : text) c = c == ',' ? ' ' : c;
  std::istringstream values(text);
  int w = 0, h = 0, count = 0, value = 0;
  values >> w >> h;
  for (int i = 0; i < (w + 1) * (h + 1) && values >> value; ++i) count += value != 99;
  return count;
}

void BM_DrawIcon(benchmark::State& state) {
  const int pixels = IconPixels("ctrlpanl.ico");
  FreshScreen();
  for (auto _ : state) DrawIcon("ctrlpanl", 81, 63);
  Pixels(state, pixels);
  state.SetLabel("ctrlpanl.ico, opened each time: one stat, its kept text and items");
}
BENCHMARK(BM_DrawIcon);

// The run ends at the first poll, which comes once the desktop is drawn.
class EndAtOnce : public platform::HostPort {
 public:
  bool Poll() override { return false; }
};

void BM_StartUpDesktop(benchmark::State& state) {
  EndAtOnce host;
  for (auto _ : state) benchmark::DoNotOptimize(host::RunDesktop(host));
  Pixels(state, 640.0 * 480.0);
  state.SetLabel("icon files read as the desktop reads them");
}
BENCHMARK(BM_StartUpDesktop)->Unit(benchmark::kMillisecond);

// A script of `lines` lines of every kind, comments and blank lines among them.
const std::string& ScriptOf(long lines) {
  static std::map<long, std::string> scripts;
  std::string& script = scripts[lines];
  if (!script.empty()) return script;
  const char* kinds[] = {"move 120 240",       "click 20 467",
                         "press left",         "release left",
                         "key enter",          "key f10",
                         "type notepad",       "wait 50",
                         "# a comment",        "",
                         "shot a.png pointer", "clock 13:07:00.00 12-22-2026"};
  for (long i = 0; i < lines; ++i) (script += kinds[i % std::size(kinds)]) += '\n';
  return script;
}

// The script reader's time on scripts of growing length, the whole text in one piece, into the
// compact steps the headless host runs from (a few bytes a line).
void BM_ReadScript(benchmark::State& state) {
  const std::string& script = ScriptOf(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    host::ScriptReader reader;
    if (!reader.Feed(script) || !reader.Finish()) state.SkipWithError(reader.error().c_str());
    bytes = reader.script().bytes();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
  state.SetLabel(std::to_string(bytes) + " bytes of steps from " + std::to_string(script.size()));
}
BENCHMARK(BM_ReadScript)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Complexity(benchmark::oN);

}  // namespace

// The icon files are read from the current directory, as the desktop reads them.
int main(int argc, char** argv) {
  if (chdir(DESK16_DATA_DIR) != 0) {
    std::perror("desk16_bench: " DESK16_DATA_DIR);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
