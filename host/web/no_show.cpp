// The page's program for the first frame shows no scripts: the page loads desk16-play.js
// instead when its URL asks for one (?play=), so the runner stays out of what every visit
// fetches. Given --play all the same, this program says so and starts the desktop.
#include <cstdio>
#include <string>

#include "host/web/show.h"

namespace host::web {

void PrepareShow(const char* url) {
  const std::string line = "desk16: ignoring play=" + std::string(url) +
                           ": this program shows no scripts; desk16-play.js does\n";
  std::fputs(line.c_str(), stderr);
}

std::unique_ptr<Player> TakeShow() { return nullptr; }

}  // namespace host::web
