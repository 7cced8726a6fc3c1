// The page's ?play=: the script fetched into the program's files and shown by the headless
// runner, watch-only (host/web/watch_only_steps.cpp), so that it writes and reads no files.
#include "host/web/show.h"

#include <emscripten.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "host/script/headless_host.h"

namespace host::web {
namespace {

// Fetches the script into the program's files at /play.script. False (with one line on the
// console) when it cannot be had.
EM_ASYNC_JS(int, FetchPlayedJs, (const char* url_ptr), {
  const url = UTF8ToString(url_ptr);
  try {
    const response = await fetch(url);
    if (!response.ok) throw new Error("HTTP " + response.status);
    FS.writeFile("/play.script", new Uint8Array(await response.arrayBuffer()));
    return 1;
  } catch (error) {
    console.warn("desk16: ignoring play=" + url + ": " + error.message);
    return 0;
  }
});

class ShownScript : public Show {
 public:
  ShownScript(Script script, bool recording) : host_(std::move(script), Options(recording)) {}
  void Start() override { host_.Start(); }
  bool Poll() override { return host_.Poll(); }
  long long pace_ms() const override { return host_.pace_ms(); }

 private:
  static HeadlessOptions Options(bool recording) {
    HeadlessOptions watch;
    watch.watch_only = true;
    watch.paced_by_clock = recording;
    return watch;
  }

  HeadlessHost host_;
};

struct Prepared {
  Script script;
  bool recording = false;
};

std::optional<Prepared>& ThePrepared() {
  static std::optional<Prepared> prepared;
  return prepared;
}

}  // namespace

void PrepareShow(const char* url) {
  if (FetchPlayedJs(url) == 0) return;
  Prepared prepared;
  const std::string shown = "play=" + std::string(url);
  std::string messages;
  const int status =
      ReadScriptFile("/play.script", prepared.script, messages, &prepared.recording, shown);
  std::fputs(messages.c_str(), stderr);  // the console, as the headless host says it
  if (status == 0) ThePrepared() = std::move(prepared);
}

std::unique_ptr<Show> TakeShow() {
  std::optional<Prepared>& prepared = ThePrepared();
  if (!prepared) return nullptr;
  auto show = std::make_unique<ShownScript>(std::move(prepared->script), prepared->recording);
  prepared.reset();
  return show;
}

}  // namespace host::web
