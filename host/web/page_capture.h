// What the page keeps of a session: two small buttons beside the canvas (a screenshot, the
// recording so far) and the PrintScreen key, each answered with a download. The buttons and the
// key are the page's (capture.js, which page.js loads after the first frame); the program makes
// the downloads.
#pragma once

#include <cstdint>
#include <string>

namespace host::web::capture {

constexpr int kScreenshotWanted = 1, kRecordingWanted = 2;
// What was asked for since the last call (kScreenshotWanted, kRecordingWanted), and forgets it.
int TakeWanted();

// Pixels a side of each screen pixel in the page's screenshot (1 to 8), as the page was opened.
int ShotScale();

// Offers `text` as a download named `name`.
void DownloadText(const std::string& name, const std::string& text);
// Offers a 640x480 frame of colour indices as an 8-bit indexed PNG in the desktop's palette,
// each pixel a `scale` x `scale` block: the picture `shot FILE pointer scale N` writes, named
// `name`.
void DownloadScreenshot(const std::string& name, const std::uint8_t* indices, int scale);

}  // namespace host::web::capture
