// The page's ?play=: the script fetched into the program's files and shown by the headless
// runner, watch-only (host/web/watch_only_steps.cpp), so that it writes and reads no files.
#include "host/web/show.h"

#include <emscripten.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "host/live/played_script.h"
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

std::unique_ptr<Player> TakeShow() {
  std::optional<Prepared>& prepared = ThePrepared();
  if (!prepared) return nullptr;
  auto show = std::make_unique<PlayedScript>(std::move(prepared->script), prepared->recording);
  prepared.reset();
  return show;
}

}  // namespace host::web
