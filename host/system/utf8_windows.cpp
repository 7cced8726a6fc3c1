// Text on Windows is UTF-8, as on Linux. The program's code page is UTF-8
// (packaging/windows/desk16.manifest), so its arguments and the runtime's narrow file names are;
// the runtime's "C" locale still converts narrow text to wide one byte a character, and
// std::filesystem::path converts through mbrtowc and wcrtomb, so these two are given here in
// UTF-8 (the linker takes them before the runtime's). Characters beyond the Basic Multilingual
// Plane (a surrogate pair in UTF-16) are not converted: such a name fails as an illegal byte
// sequence.
//
// Also: files open in binary mode, arguments are not expanded as wildcards (the shell does that
// on Linux, and a script may well be named with a '*'), and the console shows UTF-8.
#include <fcntl.h>
#include <stdio.h>
#include <windows.h>

#include <cerrno>
#include <cwchar>

extern "C" {

int _CRT_fmode = _O_BINARY;
int _dowildcard = 0;

std::size_t mbrtowc(wchar_t* out, const char* in, std::size_t size, std::mbstate_t*) {
  if (in == nullptr) return 0;
  if (size == 0) return static_cast<std::size_t>(-2);
  const auto* bytes = reinterpret_cast<const unsigned char*>(in);
  unsigned code = bytes[0];
  std::size_t length = 1;
  unsigned least = 0;
  if (code >= 0x80) {
    if ((code & 0xE0) == 0xC0) {
      length = 2, code &= 0x1F, least = 0x80;
    } else if ((code & 0xF0) == 0xE0) {
      length = 3, code &= 0x0F, least = 0x800;
    } else {
      errno = EILSEQ;
      return static_cast<std::size_t>(-1);
    }
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= size) return static_cast<std::size_t>(-2);
    if ((bytes[i] & 0xC0) != 0x80) {
      errno = EILSEQ;
      return static_cast<std::size_t>(-1);
    }
    code = (code << 6) | (bytes[i] & 0x3F);
  }
  if (code < least || (code >= 0xD800 && code < 0xE000)) {
    errno = EILSEQ;
    return static_cast<std::size_t>(-1);
  }
  if (out != nullptr) *out = static_cast<wchar_t>(code);
  return code == 0 ? 0 : length;
}

std::size_t wcrtomb(char* out, wchar_t wide, std::mbstate_t*) {
  char ignored[3];
  if (out == nullptr) out = ignored, wide = L'\0';
  const auto code = static_cast<unsigned>(wide);
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code >= 0xD800 && code < 0xE000) {
    errno = EILSEQ;
    return static_cast<std::size_t>(-1);
  }
  out[0] = static_cast<char>(0xE0 | (code >> 12));
  out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (code & 0x3F));
  return 3;
}

}  // extern "C"

namespace {
// The standard streams binary too (a script read from standard input, a film to a pipe), and
// the console's text UTF-8.
const bool kStreamsSet = [] {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  return true;
}();
}  // namespace
