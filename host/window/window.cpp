#include "host/window/window.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "host/access/announcer.h"
#include "host/files/run_files.h"
#include "host/live/keyboard_pointer.h"
#include "host/programs/run_door.h"
#include "host/text/repeated_lines.h"
#include "host/text/message_text.h"

#include "host/run/run.h"
#include "host/access/speech.h"
#include "host/access/voice.h"
#include "host/window/sound.h"
#include "host/access/transcript.h"
#include "host/window/event_loop.h"
#include "host/window/sdl.h"
#include "host/window/video_driver.h"

namespace host {
namespace {

// Speech heard through the sound device and written to the speech file. A device that cannot
// be opened leaves the desktop silent, and says so once; the file is written all the same.
void StartSpeech(const Options& options, const Session& session, std::ostream& err,
                 std::optional<SdlSound>& sound, std::optional<Speech>& speech) {
  if (session.voice == nullptr) return;
  const bool logged = Speech::TestLog().has_value();
  if (options.speak && !logged) {
    std::string error;
    sound.emplace();
    if (!sound->Open(session.voice->sample_rate(), error)) {
      err << "desk16: cannot speak: " << error << "; the desktop starts silent\n";
      sound.reset();
    }
  }
  if (sound || session.speech_file != nullptr || (options.speak && logged)) {
    speech.emplace(*session.voice, sound ? &*sound : nullptr, session.speech_file,
                   session.started, err);
  }
}

// SDL loaded and started for a window on the display. False after one line on `err`.
bool StartSdl(const Options& options, std::ostream& err) {
  const char* driver = nullptr;
  if (!ChooseVideoDriver(driver)) {
    err << NoDisplayLine() << "\n";
    return false;
  }
  std::string error;
  if (!LoadSdl(error)) {
    err << "desk16: cannot load SDL2 for the window (" << error << "); use --headless SCRIPT\n";
    return false;
  }
  if (driver != nullptr) sdl.SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  // The window's class is the menu entry's StartupWMClass, whatever the program file is called
  // (SDL would take its name); one the environment names stands.
  setenv("SDL_VIDEO_X11_WMCLASS", "desk16", 0);
  // The picture is written into the window's own surface; without this SDL would try an OpenGL
  // context first to decide, which costs tens of megabytes for nothing.
  sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A kiosk's window does not close when the window system asks: only a signal is SDL's quit.
  if (options.kiosk) sdl.SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (sdl.SDL_Init(SDL_INIT_VIDEO) == 0) return true;
  err << NoDisplayLine() << "\n";
  return false;
}

// The announcements of a run: to the transcript and the speech, and what the Run dialog starts to
// the programs' door.
void Announce(std::optional<Announcer>& announcer, const Session& session,
              std::optional<Speech>& speech, programs::RunDoor* door, std::ostream& err) {
  announcer.emplace([&session, &err, &speech](const std::string& said) {
    if (session.transcript != nullptr) session.transcript->Say(said, err);
    if (speech) speech->Say(said);
  });
  if (door == nullptr) return;
  announcer->WhenRunCloses([door, &announcer](const std::string& kept) {
    door->Closed(kept, [&announcer](const std::string& said) { announcer->Tell(said); });
  });
}

// Each run of the desktop is from power-on; a kiosk, the idle reset and the demo start it afresh
// instead of ending the program. Each run is announced afresh too: why it starts again, its
// start-up, and the keyboard pointer from the first target again. Returns the program's status.
int RunTheDesktop(LiveHost& live, const Options& options, const Session& session,
                  std::optional<Speech>& speech, programs::RunDoor* door, std::ostream& err) {
  std::optional<Announcer> announcer;
  std::optional<KeyboardPointer> keyboard;
  std::string why_afresh;
  for (;;) {
    if (session.transcript != nullptr || options.keyboard_pointer || speech || door != nullptr) {
      live.SetKeyboardPointer(nullptr);
      keyboard.reset();
      Announce(announcer, session, speech, door, err);
    }
    if (options.keyboard_pointer) {
      keyboard.emplace(*announcer);
      live.SetKeyboardPointer(&*keyboard);
    }
    int status = RunDesktop(live, [&live] { live.BeforeStart(); },
                            announcer ? &*announcer : nullptr);
    live.RunEnded();
    if (door != nullptr) door->EndForNextVisitor();
    if (!live.StartAfresh(status, why_afresh)) {
      live.SetKeyboardPointer(nullptr);
      return status;
    }
    if (announcer) announcer->Tell(why_afresh);
  }
}

// The desktop in the opened window, and what the window leaves as the program ends.
int RunInTheWindow(SdlHost& window, const Options& options, const Session& session,
                   std::ostream& err) {
  std::optional<SdlSound> sound;
  std::optional<Speech> speech;
  StartSpeech(options, session, err, sound, speech);
  std::optional<programs::RunDoor> door;
  if (session.programs != nullptr) {
    door.emplace(*session.programs, options.kiosk, session.started_in, err);
  }
  programs::RunDoor* watched = door ? &*door : nullptr;
  window.WatchPrograms(watched);
  int status = RunTheDesktop(window.live(), options, session, speech, watched, err);
  window.WatchPrograms(nullptr);
  // What was said last (Shutdown's) is heard before the program ends.
  if (speech) speech->Finish();
  window.Finish();
  if (status == 0 && window.capture_cut_short()) status = 2;
  window.Remember();
  if (window.destroyed()) err << kWindowDestroyed;
  if (options.stats && !WriteAll(err, window.StatsReport())) {
    const int error_number = errno;
    err.clear();
    err << "desk16: cannot write the --stats report: " << std::strerror(error_number) << "\n";
    status = 2;
  }
  return status;
}

}  // namespace

int RunWindow(const Options& options, const Session& session, std::ostream& err) {
  // A kiosk runs for days: an error report that comes back at every fresh start is one line.
  std::optional<RepeatedErrorLines> repeated;
  if (options.kiosk) repeated.emplace();
  if (!StartSdl(options, err)) return 1;
  int status = 1;
  {
    SdlHost window(options, session, err);
    std::string error;
    if (!window.Open(error)) {
      err << "desk16: cannot open the window: " << error << "\n";
    } else if (session.run_files != nullptr && !session.run_files->Keep(err)) {
      status = 2;
    } else {
      status = RunInTheWindow(window, options, session, err);
    }
  }
  sdl.SDL_Quit();
  return status;
}

}  // namespace host
