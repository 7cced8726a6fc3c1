// One run of the desktop on a host, from power-on to the program's end.
#pragma once

#include <functional>

#include "platform/machine.h"

namespace host {

class Announcer;

// Powers the machine on, puts the desktop's globals back to their start values, attaches `host`,
// calls `before_start` (the host's set-up that needs the powered-on machine), starts the desktop
// and returns the status with which the program ended. The host is detached again on return.
// With an `announcer`, it is settled at every poll, before the host's own (host/access/announcer.h),
// and told when the desktop ended itself by Shutdown.
int RunDesktop(platform::HostPort& host, const std::function<void()>& before_start = {},
               Announcer* announcer = nullptr);

}  // namespace host
