#include "host/web/page.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/video.h"

// The page's own script (page.js) gives the program desk16Page: the canvas, the one the frames are
// drawn on (the same canvas, or a canvas of the screen's size that page.js copies from), the
// status the tests read, the loading indicator. The pieces here keep their own state on
// Module.desk16Page: the drawn canvas's context, the wake-up of a rest in progress, and the message channel that brings a
// yield back without a timer.
// clang-format off

EM_JS(void, OpenJs, (), {
  const canvas = desk16Page.canvas;
  const context = desk16Page.picture.getContext("2d");
  const page = {canvas : canvas, context : context, wake : null, resume : null};
  page.channel = new MessageChannel();
  page.channel.port1.onmessage = () => {
    const resume = page.resume;
    page.resume = null;
    if (resume) resume();
  };
  Module.desk16Page = page;
  desk16Page.running();
});

EM_JS(void, PresentJs, (const void* rgba, int width, int height), {
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  Module.desk16Page.context.putImageData(new ImageData(pixels, width, height), 0, 0);
  desk16Page.framePresented();
});

EM_ASYNC_JS(void, RestJs, (int timeout_ms), {
  const page = Module.desk16Page;
  await new Promise((resolve) => {
    const timer = setTimeout(() => page.wake(), timeout_ms);
    page.wake = () => {
      clearTimeout(timer);
      page.wake = null;
      resolve();
    };
  });
});

EM_JS(void, WakeUpJs, (), {
  const wake = Module.desk16Page.wake;
  if (wake) wake();
});

EM_ASYNC_JS(void, YieldJs, (), {
  const page = Module.desk16Page;
  await new Promise((resolve) => {
    page.resume = resolve;
    page.channel.port2.postMessage(0);
  });
});

EM_JS(void, KeysWantedJs, (int wanted), { desk16Page.keysWanted(wanted !== 0); });

EM_JS(void, SayJs, (const char* said), { desk16Page.say(UTF8ToString(said)); });

EM_JS(void, RunClosedJs, (const char* kept), { desk16Page.runClosed(UTF8ToString(kept)); });

EM_JS(void, TaskbarJs, (const char* buttons), {
  desk16Page.taskbar(UTF8ToString(buttons).split("|").filter((name) => name !== ""));
});

EM_JS(void, ClockJs, (const char* reading), { desk16Page.clock(UTF8ToString(reading)); });

EM_JS(int, KeyboardPointerJs, (), { return desk16Page.keyboardPointer() ? 1 : 0; });

EM_ASYNC_JS(void, AwaitRestartJs, (int status), {
  const canvas = Module.desk16Page.canvas;
  const ended = document.getElementById("ended");
  const button = document.getElementById("start-again");
  desk16Page.ended(status);
  canvas.hidden = true;
  ended.hidden = false;
  button.focus({preventScroll : true});
  await new Promise((resolve) => button.addEventListener("click", resolve, {once : true}));
  ended.hidden = true;
  canvas.hidden = false;
  // The click on the button was a click on the desktop's place in the page: it keeps the focus.
  canvas.focus({preventScroll : true});
  desk16Page.running();
});
// clang-format on

namespace host::web::page {

void Open() { OpenJs(); }

void Present(const std::uint32_t* rgba) {
  PresentJs(rgba, platform::kScreenWidth, platform::kScreenHeight);
}

void Rest(int timeout_ms) { RestJs(timeout_ms); }
void WakeUp() { WakeUpJs(); }
void Yield() { YieldJs(); }

void KeysWanted(bool wanted) { KeysWantedJs(wanted ? 1 : 0); }

void Say(const std::string& said) { SayJs(said.c_str()); }

void RunClosed(const std::string& kept) { RunClosedJs(kept.c_str()); }

void Taskbar(const std::vector<std::string>& buttons) {
  std::string lines;
  for (const std::string& button : buttons) lines += button + "|";
  TaskbarJs(lines.c_str());
}

void Clock(const std::string& reading) { ClockJs(reading.c_str()); }

bool KeyboardPointer() { return KeyboardPointerJs() != 0; }

void AwaitRestart(int status) { AwaitRestartJs(status); }

double Now() { return emscripten_get_now(); }

}  // namespace host::web::page
