#include "host/run/run.h"

#include <optional>

#include "host/access/announcer.h"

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

// The host's polls, each first settling what is to be announced of the picture it answers.
class AnnouncedPolls : public platform::HostPort {
 public:
  AnnouncedPolls(platform::HostPort& host, Announcer& announcer)
      : host_(host), announcer_(announcer) {}
  bool Poll() override {
    announcer_.Settle();
    return host_.Poll();
  }

 private:
  platform::HostPort& host_;
  Announcer& announcer_;
};

// The host itself, or its polls announced when there is an announcer.
class Polls {
 public:
  Polls(platform::HostPort& host, Announcer* announcer) : host_(host) {
    if (announcer != nullptr) announced_.emplace(host, *announcer);
  }
  platform::HostPort& port() { return announced_ ? *announced_ : host_; }

 private:
  platform::HostPort& host_;
  std::optional<AnnouncedPolls> announced_;
};

}  // namespace

int RunDesktop(platform::HostPort& host, const std::function<void()>& before_start,
               Announcer* announcer) {
  platform::TheMachine().Reset();
  ResetGlobals();
  Polls polls(host, announcer);
  HostAttachment attachment(polls.port());
  try {
    if (before_start) before_start();
    StartDesktop();
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace host
