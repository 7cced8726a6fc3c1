// The clipboard on Windows: the shot as a device-independent bitmap (CF_DIB, 24 bits, which every
// program that pastes pictures takes) and as the registered "PNG" format (the file's bytes, which
// keeps the palette). The system keeps both after the run.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <windows.h>

#include <cstring>

#include "host/system/libraries.h"
#include "host/window/clipboard.h"
#include "platform/video.h"

namespace host {

struct Clipboard::State {
  // Null until Attach finds a Win32 handle; while it is null, CopyImage fails before touching the
  // clipboard.
  HWND window = nullptr;
};

namespace {

HWND WindowOf(SDL_Window* window) {
  using GetInfo = SDL_bool (*)(SDL_Window*, SDL_SysWMinfo*);
  void* library = dlopen(system::kSdlLibrary, RTLD_NOW);
  auto get_info = library ? reinterpret_cast<GetInfo>(dlsym(library, "SDL_GetWindowWMInfo")) : nullptr;
  SDL_SysWMinfo info;
  // SDL checks this version to learn which layout of the struct the caller has, so it is set
  // before the call.
  SDL_VERSION(&info.version);
  if (get_info == nullptr || !get_info(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) {
    return nullptr;
  }
  return info.info.win.window;
}

// Memory the clipboard takes over: `size` bytes filled by `fill`, or null.
template <class Fill>
HGLOBAL Movable(std::size_t size, Fill fill) {
  // SetClipboardData requires movable memory, which has no usable address until it is locked.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (memory == nullptr) return nullptr;
  auto* bytes = static_cast<unsigned char*>(GlobalLock(memory));
  if (bytes == nullptr) {
    GlobalFree(memory);
    return nullptr;
  }
  fill(bytes);
  GlobalUnlock(memory);
  return memory;
}

// The picture bottom row first, each row padded to four bytes, blue green red.
HGLOBAL Dib(const ClipboardImage& image) {
  const int w = image.width * image.scale, h = image.height * image.scale;
  // Rounds up to a multiple of four: a width of 5 gives 15 bytes of colour and a row of 16.
  const std::size_t row = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
  return Movable(sizeof(BITMAPINFOHEADER) + row * h, [&](unsigned char* bytes) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    // A positive height means the rows run bottom up, so the loop below writes picture row 0 last
    // in memory.
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(row * h);
    std::memcpy(bytes, &header, sizeof header);
    unsigned char* pixels = bytes + sizeof header;
    for (int y = 0; y < h; ++y) {
      unsigned char* out = pixels + row * (h - 1 - y);
      // The allocation is not zeroed, so this gives the padding bytes a defined value.
      std::memset(out, 0, row);
      // At scale 3, output rows 0 to 2 read index row 0, and row 3 reads index row 1.
      const std::uint8_t* in = image.indices + static_cast<std::size_t>(y / image.scale) * image.width;
      for (int x = 0; x < w; ++x) {
        const platform::Rgb& c = platform::kDefaultPalette[in[x / image.scale] & 15];
        out[x * 3] = c.b;
        out[x * 3 + 1] = c.g;
        out[x * 3 + 2] = c.r;
      }
    }
  });
}

// On success the system owns the memory and it must not be freed here; on failure it is still the
// caller's and is released. Null is stopped first, because SetClipboardData takes it as a promise
// to render the format later.
bool Put(UINT format, HGLOBAL memory) {
  if (memory == nullptr) return false;
  if (SetClipboardData(format, memory) != nullptr) return true;
  GlobalFree(memory);
  return false;
}

}  // namespace

Clipboard::Clipboard() : state_(std::make_unique<State>()) {}
Clipboard::~Clipboard() = default;

void Clipboard::Attach(SDL_Window* window, const std::string&) { state_->window = WindowOf(window); }

bool Clipboard::CopyImage(const ClipboardImage& image, std::string& why) {
  if (state_->window == nullptr || !OpenClipboard(state_->window)) {
    why = "the clipboard is held by another program";
    return false;
  }
  // Also makes the window the clipboard's owner, so it comes after opening and before any data is
  // set.
  EmptyClipboard();
  const std::string& png = *image.png;
  // Each format is tried whatever became of the other, so a false result can still leave one of
  // them on the clipboard.
  const bool dib = Put(CF_DIB, Dib(image));
  const bool kept = Put(RegisterClipboardFormatW(L"PNG"), Movable(png.size(), [&](unsigned char* bytes) {
                          std::memcpy(bytes, png.data(), png.size());
                        }));
  CloseClipboard();
  if (!dib || !kept) why = "the system refused it (out of memory)";
  return dib && kept;
}

// False sends SdlHost::Paste on to SDL_GetClipboardText, so no paste is ever pending here.
bool Clipboard::AskForText() { return false; }
std::optional<std::string> Clipboard::TakeText() { return std::nullopt; }
bool Clipboard::pasting() const { return false; }
int Clipboard::fd() const { return -1; }
bool Clipboard::EventsQueued() const { return false; }
void Clipboard::Pump() {}

}  // namespace host
