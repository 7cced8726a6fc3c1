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
    host_ended_ = !host_.Poll();
    return !host_ended_;
  }
  // Whether the host ended the run (its window closed, its script ran out), not the desktop.
  bool host_ended() const { return host_ended_; }

 private:
  platform::HostPort& host_;
  Announcer& announcer_;
  bool host_ended_ = false;
};

// The host itself, or its polls announced when there is an announcer.
class Polls {
 public:
  Polls(platform::HostPort& host, Announcer* announcer) : host_(host) {
    if (announcer != nullptr) announced_.emplace(host, *announcer);
  }
  platform::HostPort& port() { return announced_ ? *announced_ : host_; }
  // A run the desktop ended with status 0 was ended by Shutdown.
  void Ended(int status, Announcer* announcer) const {
    if (announcer != nullptr && status == 0 && !announced_->host_ended()) announcer->ShutDown();
  }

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
    polls.Ended(end.status, announcer);
    return end.status;
  }
}

}  // namespace host
