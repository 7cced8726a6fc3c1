// --speak's sound device: SDL's audio, opened for the voice's samples, played from the speech
// thread (host/access/speech.h). Where no device can be opened (a kiosk PC without sound, a
// terminal session) Open says why in one line's worth; ALSA's own reports, which it prints
// to standard error for every device it tries, are silenced first.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "host/access/speech.h"

namespace host {

class SdlSound : public SoundOut {
 public:
  SdlSound() = default;
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  // Opens the default sound device for mono 16-bit samples at `sample_rate`; false with SDL's
  // reason in `error`. SDL must have been loaded (host/window/sdl.h).
  bool Open(int sample_rate, std::string& error);
  void Play(std::span<const std::int16_t> samples) override;
  void Cut() override;

 private:
  SDL_AudioDeviceID device_ = 0;
  std::atomic<bool> cut_{false};
};

// ALSA's error reports (libasound.so.2, when installed) sent nowhere from now on, for SDL and
// any other user of the library in the program.
void QuietAlsa();

}  // namespace host
