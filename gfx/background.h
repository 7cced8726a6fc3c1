// The tiled background: the "bg8" tile drawn once, saved into TileBuffer and stamped across the
// screen.
#pragma once

#include "platform/video.h"

// The background tile's image, kept for the whole run.
extern platform::SaveBuffer TileBuffer;

void DrawBackground();
