// Copies between the game's pictures: the board, the marble, the frame and the particles
// all restore the screen from background the same way.
#pragma once

#include <stddef.h>

#include <SDL.h>

struct Font;

// Copies a w x h area of src at (sx, sy) to dst at (dx, dy) through the current blit;
// a missing surface draws nothing. Called by the board, marble and particle drawing.
void canvas_copy(SDL_Surface* dst, int dx, int dy, SDL_Surface* src, int sx, int sy, int w,
                 int h);

// Puts a screen area back as background holds it (nothing is queued).
void canvas_restore(int x, int y, int w, int h);

// Shortens text (a buffer of size bytes) until font writes it at most max_w pixels wide,
// ending it in "..." when anything was cut. Names that players and set authors choose can
// be longer than the room the panel and the banner have for them.
void canvas_fit_text(const Font* font, char* text, size_t size, int max_w);
