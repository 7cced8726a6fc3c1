// A film of the screen: an animated GIF in the desktop's 16 colours, a frame for each change of
// the picture holding only the rectangle that changed, each frame shown for as long as its
// picture stood. Frames are written as they end, and the file is a whole GIF after each one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/frame/frame.h"
#include "host/files/kept_file.h"

struct GifFileType;

namespace host {

class Film {
 public:
  Film();
  ~Film();
  Film(const Film&) = delete;
  Film& operator=(const Film&) = delete;

  // Creates the file (see KeptFile::Open) and writes the GIF's header. False with the reason.
  bool Open(const std::filesystem::path& path, std::string& error);

  // The picture (640x480 colour indices, the pointer drawn in) at `ms` milliseconds of the
  // film's own time. A picture that differs from the one before ends that one's frame and
  // starts a new frame. False once the film cannot be written (see error()).
  bool Picture(const std::uint8_t* composed, long long ms);

  // Ends the last frame at `ms` and closes the file. False if the film could not be written.
  bool Finish(long long ms);

  bool is_open() const { return file_.is_open(); }
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }
  long frames() const { return frames_; }

 private:
  static int Collect(GifFileType* gif, const unsigned char* bytes, int length);
  bool WritePending(long long until_ms);
  bool Flush();
  void Fail(const std::string& why);

  KeptFile file_;
  GifFileType* gif_ = nullptr;
  std::string buffer_;  // what giflib has encoded since the last flush
  std::vector<std::uint8_t> shown_;
  bool has_pending_ = false;
  Box pending_box_;
  long long pending_ms_ = 0;
  long frames_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace host
