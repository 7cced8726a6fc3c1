#include <dlfcn.h>

#include "host/window/detail/xlib.h"

namespace host::xlib {

Functions x;

bool Load() {
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return false;
  Functions found;
  bool all = true;
#define DESK16_XLIB_FIND(name)                                                \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name)); \
  all = all && found.name != nullptr;
  DESK16_XLIB_FUNCTIONS(DESK16_XLIB_FIND)
#undef DESK16_XLIB_FIND
  if (all) x = found;
  return all;
}

}  // namespace host::xlib
