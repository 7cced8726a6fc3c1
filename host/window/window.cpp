#include "host/window/window.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "host/access/announcer.h"
#include "host/files/run_files.h"
#include "host/live/keyboard_pointer.h"
#include "host/programs/run_door.h"
#include "host/text/message_text.h"
#include "host/text/repeated_lines.h"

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

constexpr const char* kNoDisplay =
    "desk16: no display available; run it under xvfb-run, or use --headless SCRIPT";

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

}  // namespace

int RunWindow(const Options& options, const Session& session, std::ostream& err) {
  // A kiosk runs for days: an error report that comes back at every fresh start is one line.
  std::optional<RepeatedErrorLines> repeated;
  if (options.kiosk) repeated.emplace();
  const char* driver = nullptr;
  if (!ChooseVideoDriver(driver)) {
    err << kNoDisplay << "\n";
    return 1;
  }
  std::string error;
  if (!LoadSdl(error)) {
    err << "desk16: cannot load SDL2 for the window (" << error << "); use --headless SCRIPT\n";
    return 1;
  }
  if (driver != nullptr) sdl.SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  // The picture is written into the window's own surface; without this SDL would try an OpenGL
  // context first to decide, which costs tens of megabytes for nothing.
  sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A kiosk's window does not close when the window system asks: only a signal is SDL's quit.
  if (options.kiosk) sdl.SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (sdl.SDL_Init(SDL_INIT_VIDEO) != 0) {
    err << kNoDisplay << "\n";
    return 1;
  }
  int status = 1;
  {
    SdlHost window(options, session, err);
    const bool opened = window.Open(error);
    if (!opened) err << "desk16: cannot open the window: " << error << "\n";
    if (opened && session.run_files != nullptr && !session.run_files->Keep(err)) status = 2;
    if (opened && status != 2) {
      std::optional<SdlSound> sound;
      std::optional<Speech> speech;
      StartSpeech(options, session, err, sound, speech);
      // Each run of the desktop is from power-on; a kiosk, the idle reset and the demo start it
      // afresh instead of ending the program. Each run is announced afresh too: why it starts
      // again, its start-up, and the keyboard pointer from the first target again.
      std::optional<Announcer> announcer;
      std::optional<KeyboardPointer> keyboard;
      std::string why_afresh;
      LiveHost& live = window.live();
      std::optional<programs::RunDoor> door;
      if (session.programs != nullptr) {
        door.emplace(*session.programs, options.kiosk, session.started_in, err);
      }
      window.WatchPrograms(door ? &*door : nullptr);
      for (;;) {
        if (session.transcript != nullptr || options.keyboard_pointer || speech || door) {
          live.SetKeyboardPointer(nullptr);
          keyboard.reset();
          announcer.emplace([&session, &err, &speech](const std::string& said) {
            if (session.transcript != nullptr) session.transcript->Say(said, err);
            if (speech) speech->Say(said);
          });
        }
        if (door) {
          announcer->WhenRunCloses([&door, &announcer](const std::string& kept) {
            door->Closed(kept, [&announcer](const std::string& said) { announcer->Tell(said); });
          });
        }
        if (options.keyboard_pointer) {
          keyboard.emplace(*announcer);
          live.SetKeyboardPointer(&*keyboard);
        }
        status = RunDesktop(live, [&live] { live.BeforeStart(); },
                            announcer ? &*announcer : nullptr);
        live.RunEnded();
        if (!live.StartAfresh(status, why_afresh)) break;
        if (door) door->EndForNextVisitor();
        if (announcer) announcer->Tell(why_afresh);
      }
      if (door) door->EndForNextVisitor();
      window.WatchPrograms(nullptr);
      live.SetKeyboardPointer(nullptr);
      // What was said last (Shutdown's) is heard before the program ends.
      if (speech) speech->Finish();
      window.Finish();
      window.Remember();
      if (window.destroyed()) err << kWindowDestroyed;
      if (options.stats && !WriteAll(err, window.StatsReport())) {
        const int error_number = errno;
        err.clear();
        err << "desk16: cannot write the --stats report: " << std::strerror(error_number) << "\n";
        status = 2;
      }
    }
  }
  sdl.SDL_Quit();
  return status;
}

}  // namespace host
