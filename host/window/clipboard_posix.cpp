#include "host/window/clipboard.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/window/detail/xlib.h"

namespace host {

using xlib::x;

namespace {

// The atoms the clipboard speaks in, interned in one request.
constexpr const char* kAtomNames[] = {"CLIPBOARD", "TARGETS",     "TIMESTAMP",    "INCR",
                                      "image/png", "UTF8_STRING", "DESK16_PASTE", "DESK16_TIME"};
enum AtomIndex { kClipboard, kTargets, kTimestamp, kIncr, kPng, kUtf8, kPaste, kTime, kAtoms };

// A paste's text is kept up to this (the desktop's field takes far less); the rest of a larger
// one is read and dropped.
constexpr std::size_t kLargestPaste = std::size_t{4} << 20;

// Transfers in pieces going at once; a requestor that never takes its pieces is dropped, the
// oldest first, rather than kept for ever.
constexpr std::size_t kMostTransfers = 16;

// An image/png going to a requestor in pieces (INCR): the next is sent when the last is taken.
struct Transfer {
  Window requestor = 0;
  Atom property = 0;
  std::shared_ptr<const std::string> png;
  std::size_t sent = 0;
};

}  // namespace

// A paste: asked for, or coming in pieces.
enum class Paste { kNone, kAsked, kInPieces };

struct Clipboard::State {
  std::string display_name;
  Display* display = nullptr;
  Window window = 0;
  Atom atoms[kAtoms] = {};
  std::size_t piece = 0;  // the most bytes sent in one property
  bool failed = false;    // the connection could not be made: not tried again
  std::shared_ptr<const std::string> owned;  // the image while the window owns CLIPBOARD
  Time owned_since = 0;
  std::vector<Transfer> transfers;
  Paste paste = Paste::kNone;
  Atom paste_target = 0;
  std::string pasted;
  std::optional<std::string> text;  // a paste come in whole, not yet taken

  bool Connect(std::string& why);
  Time ServerTime();
  void Handle(XEvent& event);
  void Answer(const XSelectionRequestEvent& request);
  bool Serve(const XSelectionRequestEvent& request, Atom property);
  bool SendPng(Window requestor, Atom property);
  void Sent(const XPropertyEvent& event);
  void Forget(std::vector<Transfer>::iterator ended);
  void AskFor(Atom target);
  void Replied(const XSelectionEvent& event);
  void ReadPiece();
  std::string ReadProperty(Atom& type);
};

namespace {

// Opens the connection and the window the clipboard's properties and events come to: never
// shown (input only, off the screen), listening for its own properties' changes.
Window MakeWindow(Display* display) {
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  return x.XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent,
                         InputOnly, CopyFromParent, CWEventMask, &attributes);
}

}  // namespace

bool Clipboard::State::Connect(std::string& why) {
  if (display != nullptr) return true;
  if (display_name.empty() || !xlib::Load()) {
    why = "the window is not on X";
    return false;
  }
  if (failed || (display = x.XOpenDisplay(display_name.c_str())) == nullptr) {
    failed = true;
    why = "cannot connect to the display " + display_name;
    return false;
  }
  window = MakeWindow(display);
  x.XInternAtoms(display, const_cast<char**>(kAtomNames), kAtoms, False, atoms);
  // A request's length is counted in 4-byte units, its own header within it.
  piece = static_cast<std::size_t>(x.XMaxRequestSize(display)) * 4 - 256;
  return true;
}

namespace {

Bool IsTimeProperty(Display*, XEvent* event, XPointer atom) {
  return event->type == PropertyNotify &&
         event->xproperty.atom == *reinterpret_cast<Atom*>(atom);
}

}  // namespace

// The server's time now, which owning a selection is stamped with: a property of the window's
// own appended to by nothing, and the time of the change the server reports. A round trip to
// the server, as any request that waits for its answer.
Time Clipboard::State::ServerTime() {
  x.XChangeProperty(display, window, atoms[kTime], XA_INTEGER, 32, PropModeAppend, nullptr, 0);
  x.XSync(display, False);
  XEvent event;
  if (!x.XCheckIfEvent(display, &event, IsTimeProperty, reinterpret_cast<XPointer>(&atoms[kTime]))) {
    return CurrentTime;
  }
  return event.xproperty.time;
}

Clipboard::Clipboard() : state_(std::make_unique<State>()) {}

Clipboard::~Clipboard() {
  if (state_->display == nullptr) return;
  x.XDestroyWindow(state_->display, state_->window);
  x.XCloseDisplay(state_->display);
}

void Clipboard::Attach(SDL_Window*, const std::string& x_display) {
  state_->display_name = x_display;
}

bool Clipboard::CopyImage(const ClipboardImage& image, std::string& why) {
  State& s = *state_;
  if (!s.Connect(why)) return false;
  const Time now = s.ServerTime();
  x.XSetSelectionOwner(s.display, s.atoms[kClipboard], s.window, now);
  if (x.XGetSelectionOwner(s.display, s.atoms[kClipboard]) != s.window) {
    why = "another program keeps the clipboard";
    s.owned.reset();
    return false;
  }
  s.owned = image.png;
  s.owned_since = now;
  return true;
}

int Clipboard::fd() const {
  return state_->display != nullptr ? ConnectionNumber(state_->display) : -1;
}

bool Clipboard::EventsQueued() const {
  return state_->display != nullptr && x.XEventsQueued(state_->display, QueuedAlready) > 0;
}

void Clipboard::Pump() {
  State& s = *state_;
  if (s.display == nullptr) return;
  while (x.XPending(s.display) > 0) {
    XEvent event;
    x.XNextEvent(s.display, &event);
    s.Handle(event);
  }
  x.XFlush(s.display);
}

void Clipboard::State::Handle(XEvent& event) {
  switch (event.type) {
    case SelectionRequest:
      Answer(event.xselectionrequest);
      break;
    case SelectionClear:
      // Another client took the clipboard: the image is no longer the window's to give.
      if (event.xselectionclear.selection == atoms[kClipboard]) owned.reset();
      break;
    case SelectionNotify:
      Replied(event.xselection);
      break;
    case PropertyNotify:
      if (event.xproperty.window != window && event.xproperty.state == PropertyDelete) {
        Sent(event.xproperty);
      } else if (event.xproperty.window == window && event.xproperty.atom == atoms[kPaste] &&
                 event.xproperty.state == PropertyNewValue && paste == Paste::kInPieces) {
        ReadPiece();
      }
      break;
    case DestroyNotify:
      std::erase_if(transfers,
                    [&](const Transfer& t) { return t.requestor == event.xdestroywindow.window; });
      break;
    default:
      break;
  }
}

// Every request is answered, with the property named, or with none where the window has nothing
// of the kind (a target it does not offer, a time from before it owned the clipboard, or a
// clipboard it no longer owns). A requestor of old that names no property gets the target's.
void Clipboard::State::Answer(const XSelectionRequestEvent& request) {
  const Atom property = request.property != None ? request.property : request.target;
  const bool ours = request.selection == atoms[kClipboard] && owned != nullptr &&
                    (request.time == CurrentTime || request.time >= owned_since);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = ours && Serve(request, property) ? property : None;
  x.XSendEvent(display, request.requestor, False, NoEventMask, &reply);
}

bool Clipboard::State::Serve(const XSelectionRequestEvent& request, Atom property) {
  if (request.target == atoms[kTargets]) {
    const long offered[] = {static_cast<long>(atoms[kTargets]),
                            static_cast<long>(atoms[kTimestamp]), static_cast<long>(atoms[kPng])};
    x.XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 3);
    return true;
  }
  if (request.target == atoms[kTimestamp]) {
    const long since = static_cast<long>(owned_since);
    x.XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&since), 1);
    return true;
  }
  return request.target == atoms[kPng] && SendPng(request.requestor, property);
}

// The image whole in the property, or, when larger than one request takes, its size as INCR
// and the pieces one by one as the requestor takes each (deleting the property).
bool Clipboard::State::SendPng(Window requestor, Atom property) {
  const std::string& png = *owned;
  if (png.size() <= piece) {
    x.XChangeProperty(display, requestor, property, atoms[kPng], 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(png.data()),
                      static_cast<int>(png.size()));
    return true;
  }
  std::erase_if(transfers, [&](const Transfer& t) {
    return t.requestor == requestor && t.property == property;
  });
  if (transfers.size() >= kMostTransfers) transfers.erase(transfers.begin());
  // Listened for before the property is set, so that its deletion is not missed.
  x.XSelectInput(display, requestor, PropertyChangeMask | StructureNotifyMask);
  const long size = static_cast<long>(png.size());
  x.XChangeProperty(display, requestor, property, atoms[kIncr], 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
  transfers.push_back({requestor, property, owned, 0});
  return true;
}

// A property taken by its requestor: the next piece of a transfer, or, after the last, the
// empty one that ends it.
void Clipboard::State::Sent(const XPropertyEvent& event) {
  auto it = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer& t) {
    return t.requestor == event.window && t.property == event.atom;
  });
  if (it == transfers.end()) return;
  const std::size_t size = std::min(piece, it->png->size() - it->sent);
  x.XChangeProperty(display, it->requestor, it->property, atoms[kPng], 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(it->png->data() + it->sent),
                    static_cast<int>(size));
  it->sent += size;
  if (size == 0) Forget(it);
}

// A transfer ended: the requestor's events are no longer listened for once it has none.
void Clipboard::State::Forget(std::vector<Transfer>::iterator ended) {
  const Window requestor = ended->requestor;
  transfers.erase(ended);
  if (std::none_of(transfers.begin(), transfers.end(),
                   [&](const Transfer& t) { return t.requestor == requestor; })) {
    x.XSelectInput(display, requestor, NoEventMask);
  }
}

bool Clipboard::AskForText() {
  std::string why;
  if (!state_->Connect(why)) return false;
  state_->AskFor(state_->atoms[kUtf8]);
  return true;
}

std::optional<std::string> Clipboard::TakeText() { return std::exchange(state_->text, std::nullopt); }

bool Clipboard::pasting() const { return state_->paste != Paste::kNone; }

void Clipboard::State::AskFor(Atom target) {
  paste = Paste::kAsked;
  paste_target = target;
  pasted.clear();
  x.XDeleteProperty(display, window, atoms[kPaste]);
  x.XConvertSelection(display, atoms[kClipboard], target, atoms[kPaste], window, CurrentTime);
  x.XFlush(display);
}

// The owner's answer: the text whole, the start of a transfer in pieces, or none (then STRING is
// asked for, as an owner of old may have only that).
void Clipboard::State::Replied(const XSelectionEvent& event) {
  if (event.requestor != window || event.selection != atoms[kClipboard] ||
      paste != Paste::kAsked) {
    return;
  }
  if (event.property == None) {
    if (paste_target == atoms[kUtf8]) {
      AskFor(XA_STRING);
    } else {
      paste = Paste::kNone;
      text = "";
    }
    return;
  }
  Atom type = None;
  std::string whole = ReadProperty(type);  // deleting it starts a transfer in pieces
  if (type == atoms[kIncr]) {
    paste = Paste::kInPieces;
    return;
  }
  paste = Paste::kNone;
  text = std::move(whole);
}

// A piece come: kept, or, when empty, the end of the text.
void Clipboard::State::ReadPiece() {
  Atom type = None;
  const std::string piece = ReadProperty(type);
  if (!piece.empty()) {
    pasted.append(piece, 0, kLargestPaste - std::min(kLargestPaste, pasted.size()));
    return;
  }
  paste = Paste::kNone;
  text = std::move(pasted);
  pasted.clear();
}

// The paste property's bytes, up to the most a paste keeps, and the property deleted (its
// deletion is what asks the owner of a transfer in pieces for the next).
std::string Clipboard::State::ReadProperty(Atom& type) {
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string bytes;
  // The length asked for is counted in 4-byte units.
  if (x.XGetWindowProperty(display, window, atoms[kPaste], 0, kLargestPaste / 4, True,
                           AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
      data != nullptr && format == 8) {
    bytes.assign(reinterpret_cast<const char*>(data), items);
  }
  if (data != nullptr) x.XFree(data);
  if (after > 0) x.XDeleteProperty(display, window, atoms[kPaste]);
  return bytes;
}

}  // namespace host
