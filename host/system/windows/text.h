// Text between Desk16's UTF-8 and Windows' UTF-16, and the system's words for its errors.
#pragma once

#include <string>

namespace host::system {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const wchar_t* wide);
// The system's message for a Win32 error code, on one line without its closing full stop.
std::string Reason(unsigned long error);

}  // namespace host::system
