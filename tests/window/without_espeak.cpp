// Preloaded into desk16 by the speech test: the machine without espeak-ng. Opening
// libespeak-ng fails as it does where the package is not installed; every other library opens.
#include <dlfcn.h>

#include <cstring>

extern "C" void* dlopen(const char* file, int mode) {
  using Open = void* (*)(const char*, int);
  static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  if (file != nullptr && std::strstr(file, "libespeak-ng") != nullptr) return nullptr;
  return real(file, mode);
}
