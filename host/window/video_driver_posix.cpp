/*
 * Both functions read the same environment variables in the same order, a named driver before any
 * display, so the failure line matches what was tried.
 */
#include "host/window/video_driver.h"

#include <cstdlib>

#include "host/text/message_text.h"

namespace host {
namespace {

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  // A variable set to an empty string counts as unset.
  return value != nullptr && *value != '\0';
}

}  // namespace

bool ChooseVideoDriver(const char*& driver) {
  driver = nullptr;
  if (Named("SDL_VIDEODRIVER")) return true;
  if (Named("WAYLAND_DISPLAY")) {
    // SDL tries a comma-separated list in order, so X is the fallback when Wayland fails.
    driver = Named("DISPLAY") ? "wayland,x11" : "wayland";
    return true;
  }
  driver = "x11";
  return Named("DISPLAY");
}

std::string NoDisplayLine() {
  std::string tried;
  auto add = [&tried](const char* variable, const char* what) {
    if (!Named(variable)) return;
    // With both displays named, the second joins the first with " nor ".
    tried += tried.empty() ? "cannot open " : " nor ";
    tried += std::string(what) + Shown(std::getenv(variable)) + " (" + variable + ")";
  };
  add("SDL_VIDEODRIVER", "a window with the video driver ");
  if (!Named("SDL_VIDEODRIVER")) {
    add("WAYLAND_DISPLAY", "the display ");
    add("DISPLAY", "the display ");
  }
  if (tried.empty()) tried = "no display: DISPLAY is not set";
  return "desk16: " + tried + "; run it under xvfb-run, or use --headless SCRIPT";
}

}  // namespace host
