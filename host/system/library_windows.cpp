// dlopen, dlsym and dlerror of windows/dlfcn.h.
#include <dlfcn.h>
#include <windows.h>

#include <string>

#include "host/system/windows/text.h"

namespace {
// Shared by dlopen and dlsym: a failure overwrites it and a success leaves it as it was, so
// dlerror means something only straight after a null result.
std::string last_error;
}  // namespace

void* dlopen(const char* utf8_name, int) {
  HMODULE library =
      LoadLibraryExW(host::system::Wide(utf8_name).c_str(), nullptr,
                     LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) {
    last_error = std::string(utf8_name) + ": " + host::system::Reason(GetLastError());
  }
  return reinterpret_cast<void*>(library);
}

void* dlsym(void* library, const char* name) {
  FARPROC found = GetProcAddress(reinterpret_cast<HMODULE>(library), name);
  if (found == nullptr) last_error = host::system::Reason(GetLastError());
  return reinterpret_cast<void*>(found);
}

char* dlerror() { return last_error.data(); }

// FreeLibrary gives nonzero for success where dlclose gives 0, hence the turned-round result.
int dlclose(void* library) { return FreeLibrary(reinterpret_cast<HMODULE>(library)) ? 0 : -1; }
