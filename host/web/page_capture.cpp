/*
 * Passes requests and downloads between the program and the page's script. Requests come in as
 * bits that the program fetches and clears in one call. Text and pixels go out through pointers
 * into the program's memory, which the JavaScript side copies before it hands them to
 * desk16Capture.
 */
#include "host/web/page_capture.h"

#include <emscripten.h>

#include <array>

#include "platform/video.h"

// clang-format off

// What was asked for: nothing until capture.js (loaded after the first frame) is on the page.
EM_JS(int, TakeWantedJs, (), {
  const state = globalThis.desk16Capture;
  if (!state) return 0;
  const wanted = state.wanted;
  state.wanted = 0;
  return wanted;
});

// The slice is a copy, so the Blob stays whole after the caller's string is gone. The length is
// passed because the bytes are not read up to a zero, as the two names are.
EM_JS(void, DownloadJs, (const char* name, const char* bytes, int length, const char* type), {
  const data = HEAPU8.slice(bytes, bytes + length);
  desk16Capture.download(UTF8ToString(name), new Blob([data], {type : UTF8ToString(type)}));
});

// One byte of index per pixel, and 48 bytes of palette: 16 colours of three bytes.
EM_JS(void, DownloadPngJs, (const char* name, const uint8_t* indices, const uint8_t* palette,
                            int width, int height, int scale), {
  desk16Capture.png(UTF8ToString(name), HEAPU8.slice(indices, indices + width * height),
                    HEAPU8.slice(palette, palette + 48), width, height, scale);
});

// The page's shot-scale parameter (1 to 8), read by page.js.
EM_JS(int, ShotScaleJs, (), { return desk16Page.shotScale; });
// clang-format on

namespace host::web::capture {

int TakeWanted() { return TakeWantedJs(); }

int ShotScale() { return ShotScaleJs(); }

void DownloadText(const std::string& name, const std::string& text) {
  DownloadJs(name.c_str(), text.data(), static_cast<int>(text.size()), "text/plain");
}

void DownloadScreenshot(const std::string& name, const std::uint8_t* indices, int scale) {
  std::array<std::uint8_t, 48> palette{};
  // Packs the colours as red, green, blue without gaps: colour 2 fills bytes 6, 7 and 8.
  for (std::size_t i = 0; i < 16; ++i) {
    const platform::Rgb& c = platform::kDefaultPalette[i];
    palette[i * 3] = c.r, palette[i * 3 + 1] = c.g, palette[i * 3 + 2] = c.b;
  }
  DownloadPngJs(name.c_str(), indices, palette.data(), platform::kScreenWidth,
                platform::kScreenHeight, scale);
}

}  // namespace host::web::capture
