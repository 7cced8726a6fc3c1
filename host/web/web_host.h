// The web host: the desktop on the page's canvas, with the browser's mouse and keyboard and the
// local time. Including this header pulls in nothing of Emscripten.
#pragma once

namespace host::web {

// Runs the desktop on the page, again and again: each time it ends (Shutdown, or the error report
// after its key) the page says that the system has ended and offers a button that starts it
// again. Call it in the directory that holds the icon files.
[[noreturn]] void RunPage();

}  // namespace host::web
