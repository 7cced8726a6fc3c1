// The one power-on of the tests, the fuzz targets and the benchmarks: the machine as it is when
// switched on (text mode, black screen, empty buffers, closed files, hidden pointer), `host`
// answering its polls (none: a "get" is answered at once and the error report does not wait for
// a key), and the desktop's state as at start-up.
#pragma once

#include "platform/machine.h"
#include "shell/globals.h"

inline void PowerOn(platform::HostPort* host = nullptr) {
  platform::TheMachine().Reset();
  platform::TheMachine().AttachHost(host);
  ResetGlobals();
}
