// Where the remembered window is kept on POSIX systems, and how a new window is placed
// (remembered.h).
#include <cstdlib>

#include "host/window/remembered.h"

namespace host {

std::filesystem::path RememberedWindowFile() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::filesystem::path(state) / "desk16" / "window";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "state" / "desk16" / "window";
  }
  return {};
}

bool NewWindowPlacedByClientArea() { return false; }

}  // namespace host
