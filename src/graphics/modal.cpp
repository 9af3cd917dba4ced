// Modal screens: keep the picture, show, wait, put the picture back.
#include "graphics/modal.h"

#include <string.h>

#include "core/globals.h"
#include "graphics/fade.h"
#include "graphics/surface.h"
#include "shell/config.h"
#include "shell/display.h"

// A caller keeps the copy from modal_save, draws its own screen, shows it with modal_show and
// waits. It then hands the copy to one of modal_restore, modal_put_back or modal_drop. All three
// end in modal_drop, which frees the copy, so the pointer must not be used again.
SDL_Surface* modal_save(void)
{
    if (!screen)
        return NULL;
    SDL_Surface* saved = ssur_create(screen->w, screen->h, 0);
    if (!saved)
        return NULL;
    SDL_SetColorKey(saved, 0, 0);
    SDL_BlitSurface(screen, NULL, saved, NULL);
    return saved;
}

void modal_show(void)
{
    if (Config.dim_effect)
        sdl_fade_in();
    else if (screen)
        disp_update_all();
}

void modal_discard_input(void)
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT)
            quit_requested = 1;
}

void modal_wait_release(bool quit_ends)
{
    unsigned char pressed[SDLK_LAST];
    memset(pressed, 0, sizeof(pressed));
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) {
            quit_requested = 1;
            if (quit_ends)
                return;
            continue;
        }
        // Only key events carry a key: the union holds other fields for the rest.
        bool is_key = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
        int key = is_key ? (int)event.key.keysym.sym : -1;
        // The key code indexes pressed, so it is checked against the array's bounds first.
        if (event.type == SDL_KEYDOWN && key >= 0 && key < SDLK_LAST)
            pressed[key] = 1;
        if (event.type == SDL_KEYUP && key >= 0 && key < SDLK_LAST && pressed[key])
            return;
        if (event.type == SDL_MOUSEBUTTONUP)
            return;
    }
}

static void copy_back(SDL_Surface* saved)
{
    if (saved && screen) {
        ssur_dest(screen, 0, 0, saved->w, saved->h);
        ssur_source(saved, 0, 0);
        ssur_blit();
    }
}

void modal_restore(SDL_Surface* saved)
{
    // The fade-out works on what the screen surface holds now, so it must run before copy_back
    // overwrites the modal picture; modal_show then fades in the restored one.
    if (Config.dim_effect)
        sdl_fade_out();
    copy_back(saved);
    modal_show();
    modal_drop(saved);
}

void modal_put_back(SDL_Surface* saved)
{
    copy_back(saved);
    if (screen)
        disp_update_all();
    modal_drop(saved);
}

void modal_drop(SDL_Surface* saved)
{
    if (saved)
        SDL_FreeSurface(saved);
    // Taken last, even for a null copy: two fades of nine 20 ms pauses alone would otherwise add
    // 360 ms.
    last_ticks = (int)SDL_GetTicks();
}
