// --speak-to FILE.wav: what is spoken, written as a WAV file (16-bit mono PCM) on the run's own
// time line, so that it can be heard later, laid under a film, and tested. Each announcement
// starts at the moment it was made (the virtual clock headless, the time since the start in the
// window), or as the one before it ends if that is later: nothing is dropped or cut; silence
// fills the time in which nothing is said, to the end of the run. The file is whole after every
// announcement, and takes its name when the run has started (host/files/kept_file.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string>

#include "host/files/kept_file.h"

namespace host {

class SpeechFile {
 public:
  // Makes the file beside `path` (which must be new or an earlier WAV file), holding no sound
  // yet; it takes its name when the run has started (file().Keep()). False with the reason in
  // `error`.
  bool Open(const std::filesystem::path& path, int sample_rate, std::string& error);
  // The same for the file named `given` on the command line (host/files/run_files.h: FromStart),
  // which then names it. False with the whole message in `failure`.
  bool OpenGiven(const std::string& given, const std::filesystem::path& started_in,
                 int sample_rate, std::string& failure);
  // The sound of one announcement made `at_ms` after the start. A failed write is said once on
  // `err`; the file then ends with what was written before.
  void Add(long long at_ms, std::span<const std::int16_t> samples, std::ostream& err);
  // The run ended `at_ms` after the start: silence to there. The file's owner closes it.
  void Finish(long long at_ms, std::ostream& err);

  std::string name;  // how messages call the file
  KeptFile& file() { return file_; }

 private:
  bool Silence(std::int64_t until, std::ostream& err);
  bool Write(std::string_view bytes, std::ostream& err);

  KeptFile file_;
  int sample_rate_ = 0;
  std::int64_t samples_ = 0;  // written so far
};

}  // namespace host
