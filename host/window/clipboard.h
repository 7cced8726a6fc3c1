// The system clipboard as the window uses it: a screenshot put on it as an image, and on X the
// text a paste types, read without waiting. Including this header pulls in nothing of Xlib, SDL
// or Windows.
//
// On X the window has a connection of its own to the display for it, opened at the first shot or
// paste, and answers the other clients' requests as its events come. A paste asks CLIPBOARD for
// UTF8_STRING (STRING where the owner has none), taking it whole or in pieces (INCR) as the
// owner sends it, however long that takes. A screenshot makes the window the
// owner of CLIPBOARD, offering TARGETS, TIMESTAMP and image/png (the shot file's very bytes, in
// pieces through INCR when larger than one request of the server), until another client takes
// CLIPBOARD or the window's run ends. Nothing is handed to a clipboard manager at the end: the
// image leaves the clipboard with the window.
// On Windows the shot goes on the system's clipboard as CF_DIB and the registered "PNG", and
// stays there after the run; pastes are SDL's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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
  // Asks for the clipboard's text, which TakeText gives once it has come whole (an owner that
  // has no text gives none). False when this clipboard reads no text (not on X): the caller
  // reads it its own way. A paste asked for while another is coming replaces it.
  bool AskForText();
  // The text of the paste asked for, once it has come: empty when the owner had none.
  std::optional<std::string> TakeText();
  // True from AskForText until its text has come (or the answer that there is none).
  bool pasting() const;
  // The descriptor to rest on until the clipboard has news; -1 when there is none.
  int fd() const;
  // True when events are already read from the connection and waiting for Pump.
  bool EventsQueued() const;
  // Answers the requests that came, goes on with transfers in pieces, takes in a paste's text.
  // Never waits.
  void Pump();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace host
