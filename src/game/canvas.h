// Copies between the game's pictures: the board, the marble, the frame and the particles
// all restore the screen from background the same way.
#pragma once

#include <SDL.h>

// Copies a w x h area of src at (sx, sy) to dst at (dx, dy) through the current blit;
// a missing surface draws nothing. Called by the board, marble and particle drawing.
void canvas_copy(SDL_Surface* dst, int dx, int dy, SDL_Surface* src, int sx, int sy, int w,
                 int h);

// Puts a screen area back as background holds it (nothing is queued).
void canvas_restore(int x, int y, int w, int h);
