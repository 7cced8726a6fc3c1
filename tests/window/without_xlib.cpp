// Preloaded into desk16 by a clipboard test: the window as it is when not on X. The window's own
// look-ups of the libX11 that SDL loaded (dlopen with RTLD_NOLOAD) find nothing, while SDL itself
// opens it as ever; the window then rests in SDL's wait and has no X clipboard.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int mode) {
  using Open = void* (*)(const char*, int);
  static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  if (file != nullptr && (mode & RTLD_NOLOAD) != 0 && std::strstr(file, "libX11") != nullptr) {
    return nullptr;
  }
  return real(file, mode);
}
