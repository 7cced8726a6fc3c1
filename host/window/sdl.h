// SDL for the window, loaded with dlopen only when a window is wanted: a headless run then never
// loads SDL and the dozens of libraries behind it, some 4 MB of memory. The window's files call
// SDL only through `sdl`, never by the functions' own names.
#pragma once

#include <SDL.h>

#include <string>

namespace host {

// The SDL functions the window uses.
// clang-format off
#define DESK16_SDL_FUNCTIONS(X) \
  X(SDL_ClearQueuedAudio) \
  X(SDL_CloseAudioDevice) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyWindow) \
  X(SDL_EventState) \
  X(SDL_FillRect) \
  X(SDL_GetClipboardText) \
  X(SDL_GetDisplayBounds) \
  X(SDL_GetDisplayUsableBounds) \
  X(SDL_GetError) \
  X(SDL_GetNumVideoDisplays) \
  X(SDL_GetQueuedAudioSize) \
  X(SDL_GetWindowDisplayIndex) \
  X(SDL_GetWindowBordersSize) \
  X(SDL_GetWindowFlags) \
  X(SDL_GetWindowPosition) \
  X(SDL_GetWindowSize) \
  X(SDL_GetWindowSurface) \
  X(SDL_Init) \
  X(SDL_InitSubSystem) \
  X(SDL_LockSurface) \
  X(SDL_MapRGB) \
  X(SDL_OpenAudioDevice) \
  X(SDL_PauseAudioDevice) \
  X(SDL_PollEvent) \
  X(SDL_QueueAudio) \
  X(SDL_Quit) \
  X(SDL_MaximizeWindow) \
  X(SDL_RaiseWindow) \
  X(SDL_RestoreWindow) \
  X(SDL_SetHint) \
  X(SDL_SetWindowFullscreen) \
  X(SDL_SetWindowGrab) \
  X(SDL_SetWindowKeyboardGrab) \
  X(SDL_SetWindowMinimumSize) \
  X(SDL_SetWindowPosition) \
  X(SDL_SetWindowSize) \
  X(SDL_SetWindowMouseRect) \
  X(SDL_SetWindowTitle) \
  X(SDL_ShowCursor) \
  X(SDL_StartTextInput) \
  X(SDL_UnlockSurface) \
  X(SDL_UpdateWindowSurface) \
  X(SDL_UpdateWindowSurfaceRects) \
  X(SDL_WaitEventTimeout) \
  X(SDL_free)
// clang-format on

struct SdlFunctions {
#define DESK16_SDL_POINTER(name) decltype(&::name) name = nullptr;
  DESK16_SDL_FUNCTIONS(DESK16_SDL_POINTER)
#undef DESK16_SDL_POINTER
};

// Every pointer null until LoadSdl has succeeded.
extern SdlFunctions sdl;

// Loads the SDL library and looks up every function. False, with what went wrong in `error`, when
// the library or one of its functions is missing.
bool LoadSdl(std::string& error);

}  // namespace host
