/*
 * Fills the table of SDL pointers at run time, from a library opened by name.
 */
#include "host/window/sdl.h"

#include <dlfcn.h>

#include "host/system/libraries.h"

namespace host {

SdlFunctions sdl;

using system::kSdlLibrary;

bool LoadSdl(std::string& error) {
  void* library = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    error = dlerror();
    return false;
  }
// Run once for each listed function; its return leaves LoadSdl at the first name the library
// lacks.
#define DESK16_SDL_LOOKUP(name)                                           \
  sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, #name)); \
  if (sdl.name == nullptr) {                                              \
    error = std::string(kSdlLibrary) + " has no " #name;                  \
    return false;                                                         \
  }
  DESK16_SDL_FUNCTIONS(DESK16_SDL_LOOKUP)
#undef DESK16_SDL_LOOKUP
  return true;
}

}  // namespace host
