// The voice that speaks the announcements: espeak-ng (Debian's libespeak-ng1), loaded with dlopen
// only when speech is asked for, made to synthesise into memory. It never opens a sound device
// itself (the host plays what it makes, host/access/speech.h), so nothing of a missing device
// reaches standard error, and the same texts in the same order give the same samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// How the voice speaks, in espeak-ng's own terms (`espeak-ng --voices` lists the names).
struct VoiceSettings {
  std::string voice;     // a voice name ("en-gb", "en-us+f3"), or "" for espeak-ng's default
  std::string language;  // a language ("de", "fr"): its default voice; or ""
  int rate = kDefaultRate;

  // Words a minute: slower than espeak-ng's own 175, for a listener new to the desktop.
  static constexpr int kDefaultRate = 160;
  static constexpr int kSlowest = 80, kFastest = 450;  // what espeak-ng takes
};

class Voice {
 public:
  Voice();
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  // Loads espeak-ng and sets the voice; false, with what is missing or unknown in `error`.
  // One voice a program: espeak-ng keeps its state in the library.
  bool Start(const VoiceSettings& settings, std::string& error);
  // The sound of `text`: 16-bit mono samples at sample_rate(). Only one thread may call it.
  std::vector<std::int16_t> Sound(std::string_view text);
  int sample_rate() const { return sample_rate_; }

 private:
  struct Library;
  std::unique_ptr<Library> library_;
  int sample_rate_ = 0;
};

}  // namespace host
