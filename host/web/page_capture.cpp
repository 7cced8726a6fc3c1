#include "host/web/page_capture.h"

#include <emscripten.h>

#include <array>

#include "platform/video.h"

// clang-format off

EM_JS(void, OpenCaptureJs, (), {
  const state = {wanted : 0};
  Module.desk16Capture = state;
  const ask = (what) => {
    state.wanted |= what;
    const wake = Module.desk16Page && Module.desk16Page.wake;
    if (wake) wake();
  };
  const bar = document.createElement("div");
  bar.id = "desk16-capture";
  bar.style.cssText = "position:fixed;left:2px;bottom:2px;display:flex;flex-direction:column;" +
                      "gap:2px;opacity:0.6";
  const button = (id, label, title, what) => {
    const b = document.createElement("button");
    b.id = id;
    b.title = title;
    b.type = "button";
    b.textContent = label;
    b.style.cssText = "font:11px monospace;padding:1px 4px";
    b.addEventListener("click", () => ask(what));
    bar.appendChild(b);
  };
  button("desk16-screenshot", "shot", "Screenshot (PrintScreen)", 1);
  button("desk16-save-recording", "rec", "Save the recording of the session", 2);
  document.body.appendChild(bar);
  // The buttons stand beside the canvas, never over it: where the canvas leaves no room, they
  // are hidden (PrintScreen still works).
  const place = () => {
    bar.style.visibility = "hidden";
    bar.hidden = false;
    const screen = Module.canvas.getBoundingClientRect();
    bar.hidden = screen.left < bar.offsetWidth + 4;
    bar.style.visibility = "";
  };
  window.addEventListener("resize", place);
  new ResizeObserver(place).observe(Module.canvas);
  place();
  // Browsers hear PrintScreen only as it is let go, if at all.
  window.addEventListener("keyup", (event) => {
    if (event.key === "PrintScreen") {
      event.preventDefault();
      ask(1);
    }
  });
  state.download = (name, blob) => {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  };
});

EM_JS(int, TakeWantedJs, (), {
  const state = Module.desk16Capture;
  const wanted = state.wanted;
  state.wanted = 0;
  return wanted;
});

EM_JS(void, DownloadJs, (const char* name, const char* bytes, int length, const char* type), {
  const data = HEAPU8.slice(bytes, bytes + length);
  Module.desk16Capture.download(UTF8ToString(name), new Blob([data], {type : UTF8ToString(type)}));
});

// An indexed PNG: IHDR (8-bit, palette), PLTE, IDAT (each row after filter byte 0, deflated by
// the browser's CompressionStream), IEND, each chunk with its CRC-32.
EM_JS(void, DownloadPngJs, (const char* name_ptr, const uint8_t* indices, const uint8_t* palette,
                            int width, int height), {
  const name = UTF8ToString(name_ptr);
  const raw = new Uint8Array((width + 1) * height);
  for (let y = 0; y < height; ++y) {
    raw.set(HEAPU8.subarray(indices + y * width, indices + (y + 1) * width), y * (width + 1) + 1);
  }
  const colours = HEAPU8.slice(palette, palette + 48);
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  const chunk = (type, data) => {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    let crc = 0xffffffff;
    for (let i = 4; i < 8 + data.length; ++i) crc = table[(crc ^ out[i]) & 255] ^ (crc >>> 8);
    view.setUint32(8 + data.length, (crc ^ 0xffffffff) >>> 0);
    return out;
  };
  const header = new Uint8Array(13);
  const hv = new DataView(header.buffer);
  hv.setUint32(0, width);
  hv.setUint32(4, height);
  header.set([8, 3, 0, 0, 0], 8);
  const deflated = new Response(new Blob([raw]).stream().pipeThrough(
      new CompressionStream("deflate"))).arrayBuffer();
  deflated.then((idat) => {
    const signature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
    const parts = [signature, chunk("IHDR", header), chunk("PLTE", colours),
                   chunk("IDAT", new Uint8Array(idat)), chunk("IEND", new Uint8Array(0))];
    Module.desk16Capture.download(name, new Blob(parts, {type : "image/png"}));
  });
});
// clang-format on

namespace host::web::capture {

void Open() { OpenCaptureJs(); }

int TakeWanted() { return TakeWantedJs(); }

void DownloadText(const std::string& name, const std::string& text) {
  DownloadJs(name.c_str(), text.data(), static_cast<int>(text.size()), "text/plain");
}

void DownloadScreenshot(const std::string& name, const std::uint8_t* indices) {
  std::array<std::uint8_t, 48> palette{};
  for (std::size_t i = 0; i < 16; ++i) {
    const platform::Rgb& c = platform::kDefaultPalette[i];
    palette[i * 3] = c.r, palette[i * 3 + 1] = c.g, palette[i * 3 + 2] = c.b;
  }
  DownloadPngJs(name.c_str(), indices, palette.data(), platform::kScreenWidth,
                platform::kScreenHeight);
}

}  // namespace host::web::capture
