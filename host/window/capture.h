// What the window keeps of a session: PrintScreen's (and F12's) screenshots, Ctrl+F5's films
// and the recording (--record), and the sign in the title of what was kept where. The event loop tells it about every poll, key and frame presented.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/frame/kept_frame.h"
#include "host/shots/film.h"
#include "host/live/recorder.h"
#include "host/run/options.h"
#include "host/window/clipboard.h"
#include "platform/keyboard.h"

namespace host {

// Where PrintScreen's screenshots and Ctrl+F5's films go: the directory `given` on the command line
// (host/files/run_files.h: FromStart), which must be one desk16 can write in, or else the user's
// pictures directory. Nothing, with the whole message in `failure`, when the given one will not
// do.
std::optional<std::filesystem::path> ShotDirectory(const std::optional<std::string>& given,
                                                   const std::filesystem::path& started_in,
                                                   std::string& failure);

class WindowCapture {
 public:
  WindowCapture(const Options& options, const Session& session, std::ostream& err);

  // Once the host has set the clock, before the desktop starts.
  void Started();
  void BeginPoll();
  void KeyPushed(platform::Key key);
  // Where screenshots are copied to as well; without, they are only written.
  void CopyShotsTo(Clipboard* clipboard) { clipboard_ = clipboard; }
  // PrintScreen or F12: a screenshot at the end of this poll.
  void ScreenshotWanted() { screenshot_wanted_ = true; }
  // Ctrl+F5: starts a film, or ends the one being made.
  void ToggleFilm();
  void EndPoll();
  // The window presented a frame: the machine's picture as it is now, pointer included.
  void Presented();
  // The run's end: `closed` when the window was closed (or the program told to end), not when
  // the desktop ended itself.
  void Finish(bool closed);
  // A screenshot or film asked for could not be written, or was cut short (said when it
  // happened): the run is to end with 2, as every host's output cut short does.
  bool cut_short() const { return cut_short_; }

  // The window's title at `now`: its name; for a few seconds after a screenshot or a film, what
  // was written where (or why nothing was), as standard error says it; while a film is being
  // made, that it is and where. The sign is never part of any picture.
  std::string Title(std::chrono::steady_clock::time_point now) const;
  // When the title changes next by itself, if it does.
  std::optional<std::chrono::steady_clock::time_point> TitleChangesAt(
      std::chrono::steady_clock::time_point now) const;
  static constexpr std::string_view kTitle = "Desk16";

 private:
  // Says `text` on standard error, and in the title for a few seconds.
  void Sign(const std::string& text);
  void TakeScreenshot();
  std::string Copied(std::string png, const std::vector<std::uint8_t>& pixels);
  void EndFilm();
  long long FilmMs() const;

  const Options& options_;
  const Session& session_;
  std::ostream& err_;
  Clipboard* clipboard_ = nullptr;
  std::unique_ptr<Recorder> recorder_;
  std::filesystem::path recording_dir_;  // the folder the recording's shot names start from
  bool record_failure_said_ = false;
  bool screenshot_wanted_ = false;
  bool cut_short_ = false;
  std::unique_ptr<Film> film_;
  std::filesystem::path film_path_;
  std::chrono::steady_clock::time_point film_started_;
  // The picture last presented, kept up to date from what changed: a film starts with it.
  KeptFrame presented_;
  std::string sign_;
  std::chrono::steady_clock::time_point sign_until_{};
  static constexpr std::chrono::seconds kSignShown{5};
};

}  // namespace host
