// The tiled background: the "bg8" tile drawn once, saved into TileBuffer and stamped across the
// screen.
#pragma once

void DrawBackground();
