# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the
# POSIX thread model, which std::thread needs). DESK16_WINDOWS_DEPS names where
# scripts/build-windows-deps put SDL2, zlib, libpng and giflib (default build-win-deps/).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DESK16_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DESK16_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DESK16_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${DESK16_MINGW}-windres)
if(NOT DESK16_WINDOWS_DEPS)
  set(DESK16_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build-win-deps)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${DESK16_MINGW} ${DESK16_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
