// Which video driver the window asks SDL for, decided from the environment alone.
#pragma once

namespace host {

// The video driver to ask SDL for: the one the environment names (nullptr: SDL's own choice), or
// else for the display it names. Left to itself, SDL falls back to an invisible off-screen driver
// when the display named cannot be opened, and tries Wayland (which complains on standard
// error) where only an X display is named. False when no display is named at all.
bool ChooseVideoDriver(const char*& driver);

}  // namespace host
