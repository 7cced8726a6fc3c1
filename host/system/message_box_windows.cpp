// desk16w.exe, started from the Start menu, has no console: what it writes to standard error
// (a host set-up failure, one line) is kept and shown in a message box as it ends. Started with
// a standard error of its own (from a console, or redirected), it writes there as desk16.exe does.
#include <windows.h>

#include <iostream>
#include <sstream>

#include "host/system/windows/text.h"

namespace {

class ShownAtEnd {
 public:
  ShownAtEnd() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE) return;
    kept_ = std::cerr.rdbuf(text_.rdbuf());
  }
  ~ShownAtEnd() {
    if (kept_ == nullptr) return;
    std::cerr.rdbuf(kept_);
    const std::string text = text_.str();
    if (text.empty()) return;
    MessageBoxW(nullptr, host::system::Wide(text).c_str(), L"Desk16", MB_OK | MB_ICONERROR);
  }

 private:
  std::ostringstream text_;
  std::streambuf* kept_ = nullptr;
};

ShownAtEnd shown_at_end;

}  // namespace
