// The libraries Desk16 opens with dlopen only when a feature asks for them, by the name each
// system gives them, and what to tell the user when one is not there.
#pragma once

namespace host::system {

#ifdef _WIN32
inline constexpr const char* kSdlLibrary = "SDL2.dll";
inline constexpr const char* kEspeakLibrary = "libespeak-ng.dll";
inline constexpr const char* kEspeakMissing =
    "speech is not part of Desk16 for Windows (libespeak-ng.dll is not beside desk16.exe); "
    "--transcript FILE writes what would be said";
#else
inline constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";
inline constexpr const char* kEspeakLibrary = "libespeak-ng.so.1";
inline constexpr const char* kEspeakMissing =
    "libespeak-ng.so.1 is not installed (Debian: libespeak-ng1)";
#endif

}  // namespace host::system
