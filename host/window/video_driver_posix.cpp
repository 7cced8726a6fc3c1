#include "host/window/video_driver.h"

#include <cstdlib>

namespace host {
namespace {

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool ChooseVideoDriver(const char*& driver) {
  driver = nullptr;
  if (Named("SDL_VIDEODRIVER")) return true;
  if (Named("WAYLAND_DISPLAY")) {
    driver = Named("DISPLAY") ? "wayland,x11" : "wayland";
    return true;
  }
  driver = "x11";
  return Named("DISPLAY");
}

}  // namespace host
