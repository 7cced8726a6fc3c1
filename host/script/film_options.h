// What a film is asked for: every picture or only those a browser would show, and the threads
// that encode it. Here, below the film itself (host/shots/film.h), so that a headless run's
// options can carry them without the script's room reaching up to the shots.
#pragma once

namespace host {

struct FilmOptions {
  bool every_picture = false;
  // Threads that encode the frames; 0 encodes on the filming thread, below 0 as the machine has
  // cores to spare (FilmEncoder::DefaultThreads).
  int encoders = -1;
};

}  // namespace host
