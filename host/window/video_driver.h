// Which video driver the window asks SDL for, decided from the environment alone.
#pragma once

#include <string>

namespace host {

// The video driver to ask SDL for: the one the environment names (nullptr: SDL's own choice), or
// else for the display it names. Left to itself, SDL falls back to an invisible off-screen driver
// when the display named cannot be opened, and tries Wayland (which complains on standard
// error) where only an X display is named. False when no display is named at all.
bool ChooseVideoDriver(const char*& driver);

// What to say when no window could be opened: the display tried and where its name came from
// (DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER), or that none is named; one line, without its end.
std::string NoDisplayLine();

}  // namespace host
