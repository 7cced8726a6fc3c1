// The web host: the desktop on the page's canvas, with the browser's mouse and keyboard and the
// local time. Including this header pulls in nothing of Emscripten.
#pragma once

#include <optional>

#include "host/script_store.h"
#include "platform/clock.h"

namespace host::web {

// Runs the desktop on the page, again and again: each time it ends (Shutdown, or the error report
// after its key) the page says that the system has ended and offers a button that starts it
// again. Call it in the directory that holds the icon files. With `start`, the clock starts
// from that reading when the page opens and runs from there; otherwise it is the local time.
// With `kiosk` (?kiosk), an end starts the desktop afresh at once, without the message.
[[noreturn]] void RunPage(std::optional<platform::ClockReading> start, bool kiosk = false);

// Before RunPage: the first run shows `script` (?play=) at its pace (a recording's, by its clock
// lines, when `recording`) before the desktop goes on live, taking no input meanwhile but Escape,
// which ends the showing. That run is not recorded.
void PlayAtStart(Script script, bool recording);

}  // namespace host::web
