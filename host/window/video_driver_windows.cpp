// The video driver on Windows: SDL's own, for the one desktop there is; SDL_VIDEODRIVER still
// names another when set.
#include "host/window/video_driver.h"

namespace host {

bool ChooseVideoDriver(const char*& driver) {
  driver = nullptr;
  return true;
}

std::string NoDisplayLine() {
  return "desk16: cannot open a window on this desktop; use --headless SCRIPT";
}

}  // namespace host
