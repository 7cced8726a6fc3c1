// The window host: the desktop in an SDL2 window, scaled by a whole factor, with the real mouse,
// keyboard and local time. Including this header pulls in nothing of SDL.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/script/script.h"
#include "platform/clock.h"

namespace host {

class KeptFile;
class RunFiles;
class SpeechFile;
class Transcript;
class Voice;

struct WindowOptions {
  int scale = 0;  // 0: the largest whole factor that fits the display, at most 3
  bool fullscreen = false;
  // The clock's start (nothing: the local time); it runs on from when the window opens.
  std::optional<platform::ClockReading> clock;
  bool stats = false;  // print what the host counted (frames, polls, rests, CPU, latency) at exit
  bool film_every_picture = false;  // Ctrl+F5's films keep every picture (host/script/film.h)
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // Where PrintScreen's screenshots and Ctrl+F5's films go.
  std::filesystem::path shot_dir = ".";
  int shot_scale = 1;  // PrintScreen's screenshots, each pixel an N x N block
  // Where relative names in a played script, and the recording's last shot, are.
  std::filesystem::path started_in = ".";
  // The recording, opened (nullptr: none), and its name as given.
  KeptFile* record = nullptr;
  std::string record_name;
  // A script to show before the desktop goes live (nullptr: none).
  Script* play = nullptr;  // taken by the window when it starts
  bool play_paced_by_clock = false;  // a recording: shown at the pace its clock lines keep
  // Where the run's announcements go (host/access/announcer.h); nullptr for none.
  Transcript* transcript = nullptr;
  // Keys work the pointer (host/live/keyboard_pointer.h).
  bool keyboard_pointer = false;
  // For a show: Shutdown and the error report's key start the desktop afresh, full screen, the
  // pointer kept on the picture, the window not closed but by the held Ctrl+Alt+End or a signal.
  bool kiosk = false;
  // With no input for this long the desktop starts afresh (or the demo plays); 0: never.
  std::chrono::milliseconds idle_reset{0};
  // The attract demo, played over and over while no one uses the desktop (nullptr: none).
  const Script* demo = nullptr;
  bool demo_paced_by_clock = false;
  // Start from the default window, not the remembered one (a kiosk neither restores nor keeps
  // it).
  bool forget = false;
  // The announcements spoken by `voice` (started; nullptr: espeak-ng could not start)
  // (host/access/speech.h): heard through the sound device with `speak`, written to
  // `speech_file` (nullptr: none).
  bool speak = false;
  Voice* voice = nullptr;
  SpeechFile* speech_file = nullptr;
  // The files the command line asked for, put in their names once the window is open
  // (host/files/run_files.h); nullptr for none.
  RunFiles* run_files = nullptr;
};

// Runs the desktop in a window and returns the program's status. With no display to open a
// window on, writes one line saying what to do instead on `err` and returns 1. With `stats`, the
// figures go to `err` as the run ends.
int RunWindow(const WindowOptions& options, std::ostream& err);

}  // namespace host
