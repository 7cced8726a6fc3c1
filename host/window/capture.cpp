/*
 * Turns the window's polls, keys and presented frames into screenshots, films and a recording. A
 * screenshot is only asked for during a poll and is taken in EndPoll, while a film takes its
 * pictures from Presented. Both report through Sign, which writes to standard error and sets the
 * text that Title shows for a while. What could not be written also sets cut_short_, except a
 * failed recording, which is only reported. Finish comes last, since it closes the film and the
 * recording.
 */
#include "host/window/capture.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/frame/frame.h"
#include "host/files/kept_file.h"
#include "host/files/pictures_dir.h"
#include "host/files/run_files.h"
#include "host/files/shot_file.h"
#include "host/text/message_text.h"
#include "host/shots/png.h"
#include "platform/machine.h"

namespace host {

std::optional<std::filesystem::path> ShotDirectory(const std::optional<std::string>& given,
                                                   const std::filesystem::path& started_in,
                                                   std::string& failure) {
  if (!given) return PicturesDirectory(started_in);
  const std::optional<std::filesystem::path> dir = FromStart(*given, started_in);
  if (!dir) {
    failure = "cannot use " + Shown(*given) + ": " + std::string(kStartGone);
    return std::nullopt;
  }
  // With an error code the test does not throw. The code stays clear when the path exists but is
  // something else, such as a plain file, and then the fixed words give the reason.
  std::error_code code;
  if (!std::filesystem::is_directory(*dir, code)) {
    failure = "cannot use the screenshot directory " + Shown(*given) + ": " +
              (code ? code.message() : "not a directory");
    return std::nullopt;
  }
  if (::access(dir->c_str(), W_OK) != 0) {
    failure = "cannot use the screenshot directory " + Shown(*given) + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return dir;
}

WindowCapture::WindowCapture(const Options& options, const Session& session, std::ostream& err)
    : options_(options), session_(session), err_(err) {
  // Without a recording recorder_ stays null, which the other methods test before they use it.
  if (session_.recording == nullptr) return;
  KeptFile* file = session_.recording;
  // Opened from this very name, so the start's directory is known.
  recording_dir_ = FromStart(*options_.record, session_.started_in).value_or("").parent_path();
  // The callback holds this object and the session's file by bare pointer, so both must stay in
  // place for as long as the recorder may write.
  recorder_ = std::make_unique<Recorder>([this, file](std::string_view line) {
    std::string error;
    // The recording takes its name with its first line: until then an earlier one is kept.
    if (file->Append(line, "", error) && file->Keep(error)) return true;
    // Said once, however many further lines are refused.
    if (!record_failure_said_) {
      err_ << "desk16: cannot write the recording " << *options_.record << ": " << error
           << "; it ends at the last whole line, and the desktop goes on\n";
      record_failure_said_ = true;
    }
    return false;
  });
}

void WindowCapture::Started() {
  if (recorder_) recorder_->Start(platform::TheMachine().clock().reading());
}

void WindowCapture::BeginPoll() {
  if (recorder_) recorder_->BeginPoll();
}

void WindowCapture::KeyPushed(platform::Key key) {
  if (recorder_) recorder_->Key(key);
}

void WindowCapture::EndPoll() {
  // The screenshot comes before the recorder's EndPoll, so that its line falls within the poll
  // that asked for it. The flag is cleared even when the shot fails: it is not tried again, and
  // two presses in one poll make one picture.
  if (screenshot_wanted_) TakeScreenshot();
  screenshot_wanted_ = false;
  if (recorder_) recorder_->EndPoll();
}

// The picture `shot FILE pointer` writes, at the end of the poll: the replay of a recording
// writes the same one at the same poll, to a name of its own beside the person's.
void WindowCapture::TakeScreenshot() {
  if (session_.shot_dir.empty()) {
    Sign("no screenshot: the directory desk16 was started in is gone");
    cut_short_ = true;
    return;
  }
  const std::filesystem::path file =
      CaptureName(session_.shot_dir, ".png", std::chrono::system_clock::now());
  const std::vector<std::uint8_t> pixels = FrameNow(true);
  std::string png, error;
  // Nothing is written unless the encoding succeeds, and either failure leaves its reason in
  // error. Without a given scale each pixel stays one pixel; a scale of 2 makes 640x480 into
  // 1280x960.
  if (!EncodeIndexedPng(pixels.data(), platform::kScreenWidth, platform::kScreenHeight,
                        options_.shot_scale.value_or(1), png, error) ||
      !WriteShotFile(file, png, error)) {
    Sign("cannot write the screenshot " + file.string() + ": " + error);
    cut_short_ = true;
    return;
  }
  // The clipboard is tried before the sign is made, so one sign tells both results. A copy that
  // fails does not count as cut short, since the file is written.
  Sign("screenshot " + file.string() + Copied(std::move(png), pixels));
  // Reached only once the file is written, so a failed screenshot leaves no line in the recording.
  if (recorder_) {
    recorder_->Shot(ReplayShotName(file, recording_dir_), options_.shot_scale.value_or(1));
  }
}

// What the sign adds about the clipboard: that the shot is on it too, or why it is not.
std::string WindowCapture::Copied(std::string png, const std::vector<std::uint8_t>& pixels) {
  if (clipboard_ == nullptr) return "";
  // The PNG is shared and can outlive this call. The pixels are a bare pointer into the caller's
  // vector and are good only until TakeScreenshot returns.
  const ClipboardImage image{std::make_shared<const std::string>(std::move(png)), pixels.data(),
                             platform::kScreenWidth, platform::kScreenHeight,
                             options_.shot_scale.value_or(1)};
  std::string why;
  if (clipboard_->CopyImage(image, why)) return ", copied to the clipboard";
  return ", not copied to the clipboard: " + why;
}

void WindowCapture::Sign(const std::string& text) {
  err_ << "desk16: " << text << "\n";
  sign_ = text;
  // A newer sign replaces the one showing and starts the five seconds again.
  sign_until_ = std::chrono::steady_clock::now() + kSignShown;
}

std::string WindowCapture::Title(std::chrono::steady_clock::time_point now) const {
  // A sign goes before the film's notice, which returns when the sign's time is up.
  if (now < sign_until_) return std::string(kTitle) + " - " + sign_;
  if (film_ && !film_->failed()) {
    return std::string(kTitle) + " - filming to " + film_path_.string() + " (Ctrl+F5 ends it)";
  }
  return std::string(kTitle);
}

std::optional<std::chrono::steady_clock::time_point> WindowCapture::TitleChangesAt(
    std::chrono::steady_clock::time_point now) const {
  if (now < sign_until_) return sign_until_;
  return std::nullopt;
}

long long WindowCapture::FilmMs() const {
  // The steady clock keeps the film's times from jumping when the system's time is set. Parts of a
  // millisecond are dropped.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               film_started_)
      .count();
}

void WindowCapture::ToggleFilm() {
  if (film_) {
    EndFilm();
    return;
  }
  if (session_.shot_dir.empty()) {
    Sign("no film: the directory desk16 was started in is gone");
    cut_short_ = true;
    return;
  }
  film_path_ = CaptureName(session_.shot_dir, ".gif", std::chrono::system_clock::now());
  film_ = std::make_unique<Film>(FilmOptions{options_.film_every_picture});
  std::string error;
  if (!film_->Open(film_path_, error, true)) {
    Sign("cannot write the film " + film_path_.string() + ": " + error);
    // Without this the next Ctrl+F5 would try to end a film that never opened, instead of starting
    // one.
    film_.reset();
    cut_short_ = true;
    return;
  }
  err_ << "desk16: filming to " << film_path_.string() << " (Ctrl+F5 ends it)\n";
  sign_until_ = {};  // the title says so for as long as the film goes
  // Taken after Open, so the time spent opening the file is not part of the film.
  film_started_ = std::chrono::steady_clock::now();
  // The film begins with the picture the window shows now.
  if (presented_.known()) film_->Picture(presented_.pixels(), 0);
}

void WindowCapture::EndFilm() {
  // Read before Finish, because a film that failed earlier was already reported by Presented: it
  // still counts as cut short, but its failure is not signed twice. Callers make sure that film_
  // is set.
  const bool was_failing = film_->failed();
  cut_short_ = cut_short_ || was_failing;
  if (film_->Finish(FilmMs())) {
    Sign("film " + film_path_.string() + ", " + std::to_string(film_->frames()) + " frames");
  } else if (!was_failing) {
    Sign("cannot write the film " + film_path_.string() + ": " + film_->error());
    cut_short_ = true;
  }
  film_.reset();
}

// Only what changed since the last present is compared and copied (host/frame/kept_frame.h).
void WindowCapture::Presented() {
  // Updated even when no film is being made, so that a film started later has a current picture to
  // begin with.
  const MayDiffer may_differ = presented_.Update();
  // A failed film stays in film_ until it is ended, and takes no more pictures meanwhile. A
  // present that changed nothing adds none either.
  if (!film_ || film_->failed() || may_differ.count == 0) return;
  if (!film_->Picture(presented_.pixels(), may_differ, FilmMs())) {
    Sign("cannot write the film " + film_path_.string() + ": " + film_->error() +
         "; it ends after " + std::to_string(film_->frames()) + " frames, and the desktop goes on");
  }
}

void WindowCapture::Finish(bool closed) {
  if (film_) EndFilm();
  if (!recorder_) return;
  if (closed) {
    // Only the file name is kept, without its folder: a recording at runs/day.script gives
    // day.last.png.
    recorder_->FinishClosed(
        std::filesystem::path(*options_.record).filename().replace_extension(".last.png").string());
  } else {
    recorder_->FinishEnded();
  }
}

}  // namespace host
