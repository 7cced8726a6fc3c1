// A film decoded with giflib for the tests: every frame's box, delay and the whole picture after
// it, each picture built as a player builds it (a frame drawn over the one before).
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video.h"

struct FilmFrame {
  int left = 0, top = 0, width = 0, height = 0;
  int delay_cs = 0;
  std::vector<std::uint8_t> picture;  // 640x480 colour indices after the frame is drawn
};

struct DecodedFilm {
  std::string error;  // empty when the file is a whole GIF
  int width = 0, height = 0;
  bool palette_is_the_desktops = false;
  std::vector<FilmFrame> frames;
};

inline DecodedFilm DecodeFilm(const std::filesystem::path& path) {
  DecodedFilm film;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    film.error = GifErrorString(code);
    return film;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    film.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &code);
    return film;
  }
  film.width = gif->SWidth;
  film.height = gif->SHeight;
  const ColorMapObject* map = gif->SColorMap;
  film.palette_is_the_desktops = map != nullptr && map->ColorCount == 16;
  for (int i = 0; film.palette_is_the_desktops && i < 16; ++i) {
    const platform::Rgb& c = platform::kDefaultPalette[i];
    const GifColorType& g = map->Colors[i];
    film.palette_is_the_desktops = g.Red == c.r && g.Green == c.g && g.Blue == c.b;
  }
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(film.width) * film.height, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    FilmFrame frame;
    frame.left = image.ImageDesc.Left;
    frame.top = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.delay_cs = control.DelayTime;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const int px = frame.left + x, py = frame.top + y;
        if (px < film.width && py < film.height) {
          picture[static_cast<std::size_t>(py) * film.width + px] =
              image.RasterBits[static_cast<std::size_t>(y) * frame.width + x];
        }
      }
    }
    frame.picture = picture;
    film.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &code);
  return film;
}
