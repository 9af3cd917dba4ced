// Copies between the game's pictures.
#include "game/canvas.h"

#include <stdio.h>
#include <string.h>

#include "core/globals.h"
#include "game/gamestate.h"
#include "graphics/font.h"
#include "graphics/surface.h"

// Copies pixels by setting the shared blit's destination and source before running it, and
// shortens text by measuring it in the font.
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

void canvas_fit_text(const Font* font, char* text, size_t size, int max_w)
{
    if (!font || !text || size == 0 || sfnt_text_width(font, text) <= max_w)
        return;
    char full[256];
    // Each try is cut from this copy, since text itself is overwritten.
    snprintf(full, sizeof(full), "%s", text);
    for (int n = (int)strlen(full); n-- > 0;) {
        // For "Blue Sky" cut to 5 characters, keep drops to 4, giving "Blue..." without a gap.
        int keep = n;
        while (keep > 0 && full[keep - 1] == ' ')
            keep--;
        snprintf(text, size, "%.*s...", keep, full);
        if (sfnt_text_width(font, text) <= max_w)
            return;
    }
    text[0] = '\0';
}
