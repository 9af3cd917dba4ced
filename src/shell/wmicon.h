// The window's icon in the window manager's modern property (_NET_WM_ICON), which
// panels and task switchers read; SDL 1.2 itself sets only the old bitmap hint.
#pragma once

#include <SDL.h>

// Writes icon (its colour-keyed pixels see-through) into the property of the game's
// window. Does nothing where SDL gives no X11 window or without an icon; returns 1 when
// the property was written. Called by the video mode after the first mode.
int wmicon_set(SDL_Surface* icon);

// The property's values for icon: width, height, then one 0xAARRGGBB value per pixel,
// row by row. Returns the number of values written into out (at most size), 0 when the
// icon does not fit or there is none.
int wmicon_pixels(SDL_Surface* icon, unsigned long* out, int size);
