// Video mode, window icon, capabilities and the dirty-rectangle queue.
#include "shell/video.h"

#include <stdio.h>
#include <stdlib.h>

#include "core/globals.h"
#include "platform/platform.h"
#include "graphics/surface.h"
#include "shell/config.h"

static SDL_Rect rects[MAX_RECTS];  // rectangles to update at the next flush
static int rect_count = 0;         // MAX_RECTS means: the whole screen
static SDL_Surface* icon = NULL;   // window icon, loaded once for the whole run
static int icon_tried = 0;         // the icon file was looked for already
static FlushObserver flush_observer = NULL;  // told what each flush sends; tests only

// The window icon must be set before the first mode; a missing file is skipped silently.
static void load_icon(void)
{
    if (icon_tried)
        return;
    icon_tried = 1;
    char path[PLAT_PATH_MAX];
    snprintf(path, sizeof(path), "%s/gfx/win_icon.bmp", install_dir);
    FILE* f = plat_open_regular(path);
    SDL_RWops* rw = f ? SDL_RWFromFP(f, 1) : NULL;
    if (!rw) {
        if (f)
            fclose(f);
        return;
    }
    icon = SDL_LoadBMP_RW(rw, 1);
    if (icon && !ssur_check(icon)) {
        SDL_FreeSurface(icon);
        icon = NULL;
    }
    if (!icon)
        return;
    SDL_SetColorKey(icon, SDL_SRCCOLORKEY, SDL_MapRGB(icon->format, 255, 255, 255));
    SDL_WM_SetIcon(icon, NULL);
}

// Without a screen nothing can be shown: the program ends.
static void mode_failed(void)
{
    fprintf(stderr, "ERR: sdl_setvideomode: %s\n", SDL_GetError());
    exit(1);
}

int sdl_setvideomode(int width, int height, int depth, Uint32 flags)
{
    (void)depth;
    // The icon and the mode both need SDL's video driver.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
        mode_failed();
    if (screen)
        SDL_FreeSurface(screen);
    else
        load_icon();
    // The handheld always ran full screen; on the desktop the setting decides.
    if (Config.fullscreen)
        flags |= SDL_FULLSCREEN;
    else
        flags &= ~(Uint32)SDL_FULLSCREEN;
    int bpp = SDL_VideoModeOK(width, height, 16, flags);
    if (bpp == 0) {
        fprintf(stderr,
                "ERR: SDL_VideoModeOK says mode %ix%ix%i is invalid...\n"
                "trying to emulate with 16 bits depth\n",
                width, height, 16);
        bpp = 16;
    }
    screen = SDL_SetVideoMode(width, height, bpp, flags);
    if (!screen)
        mode_failed();
    return 0;
}

static const char* yes_no(int flag)
{
    return flag ? "Yes" : "No";
}

void sdl_print_caps(void)
{
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    printf("video hardware capabilities:\n");
    printf("Hardware Surfaces: %s\n", yes_no(info->hw_available));
    printf("HW_Blit (CC, A): %s (%s, %s)\n", yes_no(info->blit_hw), yes_no(info->blit_hw_CC),
           yes_no(info->blit_hw_A));
    printf("SW_Blit (CC, A): %s (%s, %s)\n", yes_no(info->blit_sw), yes_no(info->blit_sw_CC),
           yes_no(info->blit_sw_A));
    printf("HW_Fill: %s\n", yes_no(info->blit_fill));
    printf("Video Memory: %i\n", (int)info->video_mem);
    printf("------\n");
}

void sdl_add_rect(int x, int y, int w, int h)
{
    if (rect_count >= MAX_RECTS || !screen)
        return;
    // Wide arithmetic: no caller's values may overflow on the way to the clip.
    long long rx = x, ry = y, rw = w, rh = h;
    if (rx < 0) {
        rw += rx;
        rx = 0;
    }
    if (ry < 0) {
        rh += ry;
        ry = 0;
    }
    if (rx + rw > screen->w)
        rw = screen->w - rx;
    if (ry + rh > screen->h)
        rh = screen->h - ry;
    if (rw <= 0 || rh <= 0)
        return;
    rects[rect_count].x = (Sint16)rx;
    rects[rect_count].y = (Sint16)ry;
    rects[rect_count].w = (Uint16)rw;
    rects[rect_count].h = (Uint16)rh;
    rect_count++;
}

void sdl_flush_rects(void)
{
    if (screen) {
        if (rect_count == MAX_RECTS) {
            SDL_UpdateRect(screen, 0, 0, screen->w, screen->h);
            SDL_Rect whole = {0, 0, (Uint16)screen->w, (Uint16)screen->h};
            if (flush_observer)
                flush_observer(&whole, 1);
        } else if (rect_count > 0) {
            SDL_UpdateRects(screen, rect_count, rects);
            if (flush_observer)
                flush_observer(rects, rect_count);
        }
    }
    rect_count = 0;
}

void sdl_set_flush_observer(FlushObserver observer)
{
    flush_observer = observer;
}

void sdl_clear_rects(void)
{
    rect_count = 0;
}

int sdl_rect_count(void)
{
    return rect_count;
}

SDL_Rect sdl_rect_at(int index)
{
    SDL_Rect none = {0, 0, 0, 0};
    if (index < 0 || index >= rect_count)
        return none;
    return rects[index];
}

SDL_Surface* sdl_window_icon(void)
{
    return icon;
}
