// Copies between the game's pictures.
#include "game/canvas.h"

#include "core/globals.h"
#include "game/gamestate.h"
#include "graphics/surface.h"

void canvas_copy(SDL_Surface* dst, int dx, int dy, SDL_Surface* src, int sx, int sy, int w,
                 int h)
{
    if (!dst || !src)
        return;
    ssur_dest(dst, dx, dy, w, h);
    ssur_source(src, sx, sy);
    ssur_blit();
}

void canvas_restore(int x, int y, int w, int h)
{
    canvas_copy(screen, x, y, game.background, x, y, w, h);
}
