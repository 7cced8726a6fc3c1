// desk16 in the browser: the icon files are packed into the program at /data, and the desktop
// reads them from its current directory as it does everywhere. The page passes its `clock`
// parameter as `--clock VALUE`; a value that makes no sense is ignored with one line.
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "host/headless_host.h"
#include "host/web/clock_parameter.h"
#include "host/web/web_host.h"

// Fetches the script that ?play= names into the program's files at /play.script. False (with one
// line on the console) when it cannot be had.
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

int main(int argc, char** argv) {
  std::optional<platform::ClockReading> start;
  bool kiosk = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--kiosk") kiosk = true;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string_view(argv[i]) == "--kiosk") {
      --i;  // a flag: the pairs go on after it
      continue;
    }
    if (std::string_view(argv[i]) == "--play" && FetchPlayedJs(argv[i + 1]) != 0) {
      host::Script script;
      bool recording = false;
      const std::string shown = "play=" + std::string(argv[i + 1]);
      std::string messages;
      const int status = host::ReadScriptFile("/play.script", script, messages, &recording, shown);
      std::fputs(messages.c_str(), stderr);  // the console, as the headless host says it
      if (status == 0) {
        host::web::PlayAtStart(std::move(script), recording);
      }
    }
    if (std::string_view(argv[i]) != "--clock") continue;
    start = host::web::ClockParameter(argv[i + 1]);
    if (!start) {
      std::string line = "desk16: ignoring clock=" + std::string(argv[i + 1]) + ": " +
                         std::string(host::web::kClockParameterForm) + "\n";
      std::fputs(line.c_str(), stderr);
    }
  }
  if (chdir("/data") != 0) std::perror("desk16: cannot use the data directory /data");
  host::web::RunPage(start, kiosk);
}
