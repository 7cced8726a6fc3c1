// Xlib for the window's X files: the libX11 that SDL has already loaded for the window, looked
// up, never loaded here, so that a headless run stays free of it. Only the types and macros come
// from Xlib's header; every call goes through `x`.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace host::xlib {

// clang-format off
#define DESK16_XLIB_FUNCTIONS(X) \
  X(XSetErrorHandler) \
  X(XSetIOErrorHandler) \
  X(XEventsQueued) \
  X(XSync) \
  X(XOpenDisplay) \
  X(XCloseDisplay) \
  X(XGetWindowAttributes) \
  X(XQueryPointer) \
  X(XPutBackEvent) \
  X(XInternAtom) \
  X(XSendEvent) \
  X(XFlush) \
  X(XCreateWindow) \
  X(XDestroyWindow) \
  X(XInternAtoms) \
  X(XSetSelectionOwner) \
  X(XGetSelectionOwner) \
  X(XConvertSelection) \
  X(XChangeProperty) \
  X(XGetWindowProperty) \
  X(XDeleteProperty) \
  X(XSelectInput) \
  X(XPending) \
  X(XNextEvent) \
  X(XCheckIfEvent) \
  X(XFree) \
  X(XMaxRequestSize)
// clang-format on

struct Functions {
#define DESK16_XLIB_POINTER(name) decltype(&::name) name = nullptr;
  DESK16_XLIB_FUNCTIONS(DESK16_XLIB_POINTER)
#undef DESK16_XLIB_POINTER
};

// Every pointer null until Load has succeeded.
extern Functions x;

// Looks every function up in the libX11 already loaded. False when it is not loaded (the window
// is not on X) or lacks one of them.
bool Load();

}  // namespace host::xlib
