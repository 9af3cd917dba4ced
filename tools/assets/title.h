// The title screen's pictures: the backdrop of the menus, the logo and the window icon.
#pragma once

#include "glyphs.h"
#include "raster.h"

Image make_title();                    // 640 x 480; the lower middle stays calm for the menu
Image make_logo(const Face& bold);     // the word Pellix, drawn over the title at y = 50
Image make_icon();                     // 32 x 32; white is its see-through colour
