// Screen transitions: the picture fades to black, or rises out of black.
#include "graphics/fade.h"

#include "core/globals.h"
#include "graphics/surface.h"
#include "shell/display.h"

enum {
    FADE_FRAMES = 9,     // frames of one effect
    FADE_STEP = 31,      // transparency levels per frame
    FADE_DELAY_MS = 20,  // pause after each frame
};

// A plain copy of the screen: keying is off so that its black covers what lies below.
static SDL_Surface* copy_screen(void)
{
    SDL_Surface* copy = ssur_create(screen->w, screen->h, 0);
    SDL_SetColorKey(copy, 0, 0);
    SDL_BlitSurface(screen, NULL, copy, NULL);
    return copy;
}

static void fill_black(void)
{
    ssur_dest(screen, 0, 0, screen->w, screen->h);
    ssur_fill(SDL_MapRGB(screen->format, 0, 0, 0));
}

// One frame: black, the picture over it at the given level, shown, then the pause.
static void fade_frame(SDL_Surface* copy, int level)
{
    fill_black();
    ssur_dest(screen, 0, 0, screen->w, screen->h);
    ssur_source(copy, 0, 0);
    ssur_alpha_blit(level);
    disp_update_all();
    SDL_Delay(FADE_DELAY_MS);
}

void sdl_fade_out(void)
{
    // Closing the window must not wait for an effect.
    if (quit_requested || !screen)
        return;
    SDL_Surface* copy = copy_screen();
    for (int i = 0; i < FADE_FRAMES; i++)
        fade_frame(copy, i * FADE_STEP);
    fill_black();
    disp_update_all();
    SDL_FreeSurface(copy);
}

void sdl_fade_in(void)
{
    if (quit_requested || !screen)
        return;
    SDL_Surface* copy = copy_screen();
    for (int i = 0; i < FADE_FRAMES; i++)
        fade_frame(copy, 255 - i * FADE_STEP);
    // The last step is an exact copy, so nothing of the fade remains.
    ssur_dest(screen, 0, 0, screen->w, screen->h);
    ssur_source(copy, 0, 0);
    ssur_blit();
    disp_update_all();
    SDL_FreeSurface(copy);
}
