// The web host: the desktop on the page's canvas, with the browser's mouse and keyboard and the
// local time. Including this header pulls in nothing of Emscripten.
#pragma once

#include <optional>

#include "platform/clock.h"

namespace host::web {

// Runs the desktop on the page, again and again: each time it ends (Shutdown, or the error report
// after its key) the page says that the system has ended and offers a button that starts it
// again. Call it in the directory that holds the icon files. With `start`, the clock starts
// from that reading when the page opens and runs from there; otherwise it is the local time.
// With `kiosk` (?kiosk), an end starts the desktop afresh at once, without the message.
// The first run begins by showing the script prepared for it (?play=, host/web/show.h) at its
// pace, taking no input meanwhile but Escape, which ends the showing; that run is not recorded.
[[noreturn]] void RunPage(std::optional<platform::ClockReading> start, bool kiosk = false);

}  // namespace host::web
