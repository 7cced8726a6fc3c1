// A film's frame block as giflib writes it, the reference that Desk16's own GIF frame encoder
// (host/shots/gif_frame.h) must match byte for byte: a 16-colour screen opened, then the frame's
// graphic control extension, image descriptor and lines through EGifPutLine.
#pragma once

#include <gif_lib.h>

#include <array>
#include <string>
#include <vector>

#include "host/shots/gif_frame.h"

namespace giflib_reference {

inline int Collect(GifFileType* gif, const GifByteType* bytes, int length) {
  static_cast<std::string*>(gif->UserData)
      ->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  return length;
}

// The frame's block, or "" with `error` set when giflib refused.
inline std::string FrameBlock(const host::FilmFrame& frame, std::string& error) {
  std::string out;
  int code = 0;
  GifFileType* gif = EGifOpen(&out, Collect, &code);
  if (gif == nullptr) {
    error = GifErrorString(code);
    return {};
  }
  std::array<GifColorType, 16> colours{};
  ColorMapObject* map = GifMakeMapObject(16, colours.data());
  bool ok = map != nullptr && EGifPutScreenDesc(gif, 640, 480, 4, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  out.clear();
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = frame.delay_cs;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  const host::Box& box = frame.box;
  const int width = box.right - box.left;
  ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
       EGifPutImageDesc(gif, box.left, box.top, width, box.bottom - box.top, false, nullptr) ==
           GIF_OK;
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));  // giflib masks it in place
  for (int y = 0; ok && y < box.bottom - box.top; ++y) {
    std::copy_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width, line.begin());
    ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
  }
  if (!ok) error = GifErrorString(gif->Error);
  std::string block = ok ? out : std::string();
  EGifCloseFile(gif, &code);
  return block;
}

}  // namespace giflib_reference
