// A film of the screen: an animated GIF in the desktop's 16 colours, a frame for each change of
// the picture holding only the rectangle that changed, each frame shown for as long as its
// picture stood. Frames are written as they end, and the file is a whole GIF after each one.
//
// A browser shows a frame of under two hundredths of a second for about a tenth, so by default a
// picture that stood less than that is not a frame of its own: the next picture takes its place
// from its moment, over both their boxes (a caret's blink at each letter typed, a dialog half
// drawn), and the film looks as the desktop did. `every_picture` keeps them all, for tools that
// read every frame. The frames' GIF encoding is done by threads of the film's own (see
// detail/film_encoder.h) unless told otherwise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/files/kept_file.h"
#include "host/frame/frame.h"
#include "host/script/film_options.h"

namespace host {

class FilmEncoder;

// The shortest delay a browser shows as it is given, in hundredths of a second.
constexpr int kShortestShownCs = 2;

class Film {
 public:
  explicit Film(FilmOptions options = {});
  ~Film();
  Film(const Film&) = delete;
  Film& operator=(const Film&) = delete;

  // Makes the file beside `path` (which must be new or an earlier GIF: see
  // host/files/kept_file.h) and writes the GIF's header; the film takes the name with its first
  // frame and grows there a frame at a time. With `new_name_only`, it takes the name only while
  // no other file has it. False with the reason.
  bool Open(const std::filesystem::path& path, std::string& error, bool new_name_only = false);

  // The picture (640x480 colour indices, the pointer drawn in) at `ms` milliseconds of the
  // film's own time. A picture that differs from the one before ends that one's frame and
  // starts a new frame. False once the film cannot be written (see error()).
  bool Picture(const std::uint8_t* composed, long long ms) {
    return Picture(composed, kWholeFrame, ms);
  }
  // The same, when the picture can differ from the one before only inside `may_differ`.
  bool Picture(const std::uint8_t* composed, const Box& may_differ, long long ms) {
    MayDiffer boxes;
    boxes.Add(may_differ);
    return Picture(composed, boxes, ms);
  }
  // The same, when the picture can differ from the one before only inside these boxes: only
  // they are compared with it.
  bool Picture(const std::uint8_t* composed, const MayDiffer& may_differ, long long ms);

  // Ends the last frame at `ms`, waits for every frame to be written and closes the file. False
  // if the film could not be written, or another program put its own file in its name meanwhile.
  bool Finish(long long ms);

  bool is_open() const { return file_.is_open(); }
  bool failed() const;
  std::string error() const;
  // The frames written so far.
  long frames() const;

 private:
  bool Send(long long until_ms);

  FilmOptions options_;
  KeptFile file_;
  std::unique_ptr<FilmEncoder> encoder_;
  std::vector<std::uint8_t> shown_;  // the picture as the film's frames have left it
  bool started_ = false;
  bool has_pending_ = false;
  Box pending_box_;
  long long pending_ms_ = 0;
  std::string closing_error_;  // why the film was lost as it closed
};

// "desk16: cannot write the film NAME: WHY; it ends after N frames", for a film that failed.
std::string FilmEndsEarly(const std::string& name, const Film& film);

}  // namespace host
