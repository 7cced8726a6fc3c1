#include "host/web/clock_parameter.h"

#include <string>

#include "host/text/clock_reading.h"

namespace host::web {

// The HTML form is written over into the script's, so that one reader checks both.
std::optional<platform::ClockReading> ClockParameter(std::string_view text) {
  // 0123456789012345678
  // YYYY-MM-DDTHH:MM:SS
  if (text.size() == 16 || text.size() == 19) {
    if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ')) {
      return std::nullopt;
    }
    const std::string_view seconds = text.size() == 19 ? text.substr(16) : ":00";
    const std::string time =
        std::string(text.substr(11, 5)) + std::string(seconds) + ".00";
    const std::string date = std::string(text.substr(5, 2)) + "-" +
                             std::string(text.substr(8, 2)) + "-" + std::string(text.substr(0, 4));
    return ClockReadingNamed(time, date);
  }
  return ClockReadingNamed(text);
}

}  // namespace host::web
