// Surfaces in the screen's pixel format, and the current blit every drawing goes through.
#include "graphics/surface.h"

#include <stdio.h>
#include <stdlib.h>

#include "core/globals.h"
#include "platform/platform.h"

static SDL_Surface* blit_dest = NULL;    // destination of the current blit
static SDL_Rect blit_dest_rect;          // where it goes; the layer writes back the clipped part
static SDL_Surface* blit_source = NULL;  // source of the current blit
static SDL_Rect blit_source_rect;        // what is copied

// A surface of the screen's format, black keyed, without per-surface alpha.
SDL_Surface* ssur_create(int width, int height, Uint32 flags)
{
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    // Before the first mode there is no screen to copy the format from: use the 16-bit
    // format the display runs at.
    int bpp = 16;
    Uint32 rmask = 0xF800, gmask = 0x07E0, bmask = 0x001F, amask = 0;
    if (screen) {
        const SDL_PixelFormat* f = screen->format;
        bpp = f->BitsPerPixel;
        rmask = f->Rmask;
        gmask = f->Gmask;
        bmask = f->Bmask;
        amask = f->Amask;
    }
    SDL_Surface* surface = SDL_CreateRGBSurface(flags & ~(Uint32)SSUR_OPTIONAL, width, height,
                                                bpp, rmask, gmask, bmask, amask);
    if (!surface) {
        fprintf(stderr, "ERR: ssur_create: not enough memory to create surface...\n");
        exit(1);
    }
    // Colour key without RLE: sprites are drawn and read back pixel by pixel.
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_SetAlpha(surface, 0, 0);
    return surface;
}

// The layer's BMP loader accepts some broken headers and hands back surfaces that crash
// any blit (8 bits without a palette, say); such an image counts as unreadable.
int ssur_check(const SDL_Surface* image)
{
    const SDL_PixelFormat* f = image->format;
    if (!f || !image->pixels || image->w <= 0 || image->h <= 0)
        return 0;
    switch (f->BitsPerPixel) {
    case 8:
        return f->BytesPerPixel == 1 && f->palette && f->palette->colors &&
               f->palette->ncolors > 0;
    case 15:
    case 16:
        return f->BytesPerPixel == 2;
    case 24:
        return f->BytesPerPixel == 3;
    case 32:
        return f->BytesPerPixel == 4;
    default:
        return 0;
    }
}

SDL_Surface* ssur_load(const char* file, Uint32 flags)
{
    char path[PLAT_PATH_MAX];
    int len = snprintf(path, sizeof(path), "%s/%s", install_dir, file ? file : "");
    SDL_Surface* image = NULL;
    // A path too long for the buffer is refused as a missing file.
    if (len >= 0 && len < (int)sizeof(path)) {
        FILE* f = plat_open_regular(path);
        SDL_RWops* rw = f ? SDL_RWFromFP(f, 1) : NULL;
        if (f && !rw)
            fclose(f);
        if (rw)
            image = SDL_LoadBMP_RW(rw, 1);
        if (image && !ssur_check(image)) {
            SDL_FreeSurface(image);
            image = NULL;
        }
    }
    if (!image) {
        fprintf(stderr, "ERR: ssur_load: file '%s/%s' not found or not enough memory\n",
                install_dir, file ? file : "");
        if (flags & SSUR_OPTIONAL)
            return NULL;
        exit(1);
    }
    SDL_Surface* surface = ssur_create(image->w, image->h, flags);
    // Every pixel of the image is copied, converted to the screen's format.
    SDL_SetColorKey(image, 0, 0);
    SDL_SetAlpha(image, 0, 0);
    SDL_BlitSurface(image, NULL, surface, NULL);
    SDL_FreeSurface(image);
    return surface;
}

void ssur_dest(SDL_Surface* surface, int x, int y, int w, int h)
{
    blit_dest = surface;
    blit_dest_rect.x = (Sint16)x;
    blit_dest_rect.y = (Sint16)y;
    blit_dest_rect.w = (Uint16)w;
    blit_dest_rect.h = (Uint16)h;
}

void ssur_source(SDL_Surface* surface, int x, int y)
{
    blit_source = surface;
    blit_source_rect.x = (Sint16)x;
    blit_source_rect.y = (Sint16)y;
    blit_source_rect.w = blit_dest_rect.w;
    blit_source_rect.h = blit_dest_rect.h;
}

void ssur_blit(void)
{
    if (!blit_source || !blit_dest)
        return;
    SDL_BlitSurface(blit_source, &blit_source_rect, blit_dest, &blit_dest_rect);
}

void ssur_alpha_blit(int level)
{
    if (!blit_source || !blit_dest)
        return;
    // The layer's alpha is an opacity; ours is a transparency level.
    SDL_SetAlpha(blit_source, SDL_SRCALPHA, (Uint8)(255 - (level & 0xFF)));
    SDL_BlitSurface(blit_source, &blit_source_rect, blit_dest, &blit_dest_rect);
    SDL_SetAlpha(blit_source, 0, 0);
}

void ssur_fill(Uint32 colour)
{
    if (!blit_dest)
        return;
    SDL_FillRect(blit_dest, &blit_dest_rect, colour);
}
