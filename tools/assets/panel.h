// The info panel's pictures: its backdrop and the lights of the level grid.
#pragma once

#include "raster.h"

Image make_board();   // 200 x 480, drawn opaque right of the board
Image make_lights();  // 48 x 12: solved, open, closed chapter, current level
