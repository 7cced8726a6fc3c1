// The system clipboard as the window uses it: a screenshot put on it as an image. Including this
// header pulls in nothing of Xlib, SDL or Windows.
//
// On X the window has a connection of its own to the display for it, opened at the first shot,
// and answers the other clients' requests as its events come: a screenshot makes the window the
// owner of CLIPBOARD, offering TARGETS, TIMESTAMP and image/png (the shot file's very bytes, in
// pieces through INCR when larger than one request of the server), until another client takes
// CLIPBOARD or the window's run ends. Nothing is handed to a clipboard manager at the end: the
// image leaves the clipboard with the window.
// On Windows the shot goes on the system's clipboard as CF_DIB and the registered "PNG", and
// stays there after the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace host {

// A screenshot as the clipboard takes it: the PNG file's bytes, and the picture they hold
// (colour indices, `width` x `height`, each an N x N block with `scale` N).
struct ClipboardImage {
  std::shared_ptr<const std::string> png;
  const std::uint8_t* indices = nullptr;
  int width = 0;
  int height = 0;
  int scale = 1;
};

class Clipboard {
 public:
  Clipboard();
  ~Clipboard();
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  // The window the clipboard is used for, and the X display it is on (empty when not on X).
  void Attach(SDL_Window* window, const std::string& x_display);
  // Puts the image on the clipboard. False, with why in a few words in `why`.
  bool CopyImage(const ClipboardImage& image, std::string& why);
  // The descriptor to rest on until the clipboard has news; -1 when there is none.
  int fd() const;
  // True when events are already read from the connection and waiting for Pump.
  bool EventsQueued() const;
  // Answers the requests that came and goes on with transfers in pieces. Never waits.
  void Pump();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace host
