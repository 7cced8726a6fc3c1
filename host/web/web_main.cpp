// desk16 in the browser: the icon files are packed into the program at /data, and the desktop
// reads them from its current directory as it does everywhere. The page passes its `clock`
// parameter as `--clock VALUE`; a value that makes no sense is ignored with one line.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "host/web/clock_parameter.h"
#include "host/web/show.h"
#include "host/web/web_host.h"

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
    if (std::string_view(argv[i]) == "--play") host::web::PrepareShow(argv[i + 1]);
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
