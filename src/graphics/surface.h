// Surfaces in the screen's pixel format, and the current blit every drawing goes through.
#pragma once

#include <SDL.h>

// Our own surface flag: a file that cannot be loaded gives null instead of ending the program.
enum : Uint32 { SSUR_OPTIONAL = 0x10000000 };

// Loads a BMP (path relative to install_dir, e.g. "gfx/board.bmp") into a new surface
// of the screen's format with black as its colour key. A missing file ends the program
// unless SSUR_OPTIONAL is given.
SDL_Surface* ssur_load(const char* file, Uint32 flags);

// 1 when a freshly loaded BMP can be converted and blitted, 0 for the broken surfaces the
// layer's loader makes of some damaged headers. Used by ssur_load and the window icon.
int ssur_check(const SDL_Surface* image);

// A new all-black (so see-through) surface of the screen's format.
SDL_Surface* ssur_create(int width, int height, Uint32 flags);

// The current blit: set the destination first, then the source, then copy or fill.
void ssur_dest(SDL_Surface* surface, int x, int y, int w, int h);
void ssur_source(SDL_Surface* surface, int x, int y);
void ssur_blit(void);
// Transparency level 0 (opaque) .. 255 (invisible).
void ssur_alpha_blit(int level);
// Colour already mapped to the destination's format.
void ssur_fill(Uint32 colour);
