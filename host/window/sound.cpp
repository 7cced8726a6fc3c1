#include "host/window/sound.h"

#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "host/window/sdl.h"

namespace host {
namespace {

// libasound's snd_lib_error_handler_t.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// How long a wait for the device to play what it holds lasts before looking again; what it holds
// is the voice's sound, so this is only how soon a Cut is noticed.
constexpr auto kPlayingCheck = std::chrono::milliseconds(10);

}  // namespace

void QuietAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  // Kept loaded: the handler lives in the library, and SDL opens the same one.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (alsa == nullptr) return;
  auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set != nullptr) set(IgnoreAlsaError);
}

SdlSound::~SdlSound() {
  if (device_ != 0) sdl.SDL_CloseAudioDevice(device_);
}

bool SdlSound::Open(int sample_rate, std::string& error) {
  QuietAlsa();
  if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound device could be opened (") + sdl.SDL_GetError() + ")";
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = sample_rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  SDL_AudioSpec got{};
  device_ = sdl.SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);  // SDL converts as needed
  if (device_ == 0) {
    error = std::string("no sound device could be opened (") + sdl.SDL_GetError() + ")";
    return false;
  }
  sdl.SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSound::Play(std::span<const std::int16_t> samples) {
  if (cut_ || samples.empty()) return;
  sdl.SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
  while (!cut_ && sdl.SDL_GetQueuedAudioSize(device_) > 0)
    std::this_thread::sleep_for(kPlayingCheck);
}

void SdlSound::Cut() {
  cut_ = true;
  if (device_ != 0) sdl.SDL_ClearQueuedAudio(device_);
}

}  // namespace host
