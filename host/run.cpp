#include "host/run.h"

#include "shell/desktop.h"
#include "shell/globals.h"

namespace host {
namespace {

// Detaches the host however the run ends, so that no later poll reaches a host that is gone.
class HostAttachment {
 public:
  explicit HostAttachment(platform::HostPort& host) { platform::TheMachine().AttachHost(&host); }
  ~HostAttachment() { platform::TheMachine().AttachHost(nullptr); }
  HostAttachment(const HostAttachment&) = delete;
  HostAttachment& operator=(const HostAttachment&) = delete;
};

}  // namespace

int RunDesktop(platform::HostPort& host, const std::function<void()>& before_start) {
  platform::TheMachine().Reset();
  ResetGlobals();
  HostAttachment attachment(host);
  try {
    if (before_start) before_start();
    StartDesktop();
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace host
