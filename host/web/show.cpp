// The page's ?play=: the script fetched into the program's files and shown by the headless
// runner, watch-only, so that it writes and reads no files.
#include "host/web/show.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "host/live/played_script.h"
#include "host/script/headless_host.h"

namespace host::web {
namespace {

// How long the page waits for a script before it starts the desktop without it.
constexpr int kFetchPatienceMs = 5000;

// Fetches the script into the program's files at /play.script. False (with one line on the
// console, and a note on the page) when it cannot be had, or has not arrived in time.
EM_ASYNC_JS(int, FetchPlayedJs, (const char* url_ptr, int patience_ms), {
  const url = UTF8ToString(url_ptr);
  try {
    const response = await fetch(url, {signal : AbortSignal.timeout(patience_ms)});
    if (!response.ok) throw new Error("HTTP " + response.status);
    FS.writeFile("/play.script", new Uint8Array(await response.arrayBuffer()));
    return 1;
  } catch (error) {
    const why = error.name === "TimeoutError"
                    ? "it did not arrive within " + patience_ms / 1000 + " seconds"
                    : error.message;
    console.warn("desk16: ignoring play=" + url + ": " + why);
    desk16Page.note("No script was shown: " + url + " could not be had (" + why + ").");
    return 0;
  }
});

EM_JS(void, NoteJs, (const char* text), { desk16Page.note(UTF8ToString(text)); });
EM_JS(void, ShowingJs, (int on), { desk16Page.showing(on !== 0); });

// The played script, the page told while it holds the desktop: from its start until the live
// host lets it go (at its end, or at Escape).
class ShownOnPage : public Player {
 public:
  explicit ShownOnPage(std::unique_ptr<Player> played) : played_(std::move(played)) {}
  ~ShownOnPage() override { ShowingJs(0); }
  void Start() override {
    ShowingJs(1);
    played_->Start();
  }
  bool Poll() override { return played_->Poll(); }
  long long pace_ms() const override { return played_->pace_ms(); }

 private:
  std::unique_ptr<Player> played_;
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
  if (FetchPlayedJs(url, kFetchPatienceMs) == 0) return;
  Prepared prepared;
  const std::string shown = "play=" + std::string(url);
  std::string messages;
  const int status =
      ReadScriptFile("/play.script", prepared.script, messages, &prepared.recording, shown);
  std::fputs(messages.c_str(), stderr);  // the console, as the headless host says it
  if (status == 0) {
    ThePrepared() = std::move(prepared);
    return;
  }
  // The note says the first line, without the console's "desk16: ".
  std::string first = messages.substr(0, messages.find('\n'));
  if (first.starts_with("desk16: ")) first.erase(0, 8);
  NoteJs(("No script was shown: " + std::string(url) + ": " + first).c_str());
}

std::unique_ptr<Player> TakeShow() {
  std::optional<Prepared>& prepared = ThePrepared();
  if (!prepared) return nullptr;
  auto show = std::make_unique<ShownOnPage>(
      std::make_unique<PlayedScript>(std::move(prepared->script), prepared->recording));
  prepared.reset();
  return show;
}

}  // namespace host::web
