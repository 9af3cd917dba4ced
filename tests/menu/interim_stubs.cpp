// Interim weak stand-ins for the surface, font, fade and sound modules until they land.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include "audio/sound.h"
#include "graphics/fade.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "shell/app.h"
#include "shell/config.h"
#include "shell/video.h"

#define WEAK __attribute__((weak))

WEAK int audio_opened = 0;
WEAK int sound_enabled = 1;

static SDL_Surface* b_dst;
static SDL_Rect b_drect, b_srect;
static SDL_Surface* b_src;

WEAK SDL_Surface* ssur_create(int width, int height, Uint32 flags)
{
    SDL_PixelFormat* f = screen->format;
    SDL_Surface* s = SDL_CreateRGBSurface(flags, width, height, f->BitsPerPixel, f->Rmask,
                                          f->Gmask, f->Bmask, f->Amask);
    SDL_SetColorKey(s, SDL_SRCCOLORKEY, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_SetAlpha(s, 0, 0);
    return s;
}

WEAK SDL_Surface* ssur_load(const char* file, Uint32 flags)
{
    char path[600];
    snprintf(path, sizeof(path), "%s/%s", install_dir, file);
    SDL_Surface* img = SDL_LoadBMP(path);
    if (!img) {
        fprintf(stderr, "ERR: ssur_load: file '%s' not found or not enough memory\n", path);
        if (flags & SSUR_OPTIONAL)
            return NULL;
        exit(1);
    }
    SDL_Surface* s = ssur_create(img->w, img->h, 0);
    SDL_BlitSurface(img, NULL, s, NULL);
    SDL_FreeSurface(img);
    return s;
}

WEAK void ssur_dest(SDL_Surface* surface, int x, int y, int w, int h)
{
    b_dst = surface;
    b_drect.x = (Sint16)x;
    b_drect.y = (Sint16)y;
    b_drect.w = (Uint16)w;
    b_drect.h = (Uint16)h;
}

WEAK void ssur_source(SDL_Surface* surface, int x, int y)
{
    b_src = surface;
    b_srect.x = (Sint16)x;
    b_srect.y = (Sint16)y;
    b_srect.w = b_drect.w;
    b_srect.h = b_drect.h;
}

WEAK void ssur_blit(void)
{
    SDL_BlitSurface(b_src, &b_srect, b_dst, &b_drect);
}

WEAK void ssur_alpha_blit(int level)
{
    SDL_SetAlpha(b_src, SDL_SRCALPHA, (Uint8)(255 - (level & 255)));
    ssur_blit();
    SDL_SetAlpha(b_src, 0, 0);
}

WEAK void ssur_fill(Uint32 colour)
{
    SDL_FillRect(b_dst, &b_drect, colour);
}

static Font* new_font(const char* file)
{
    Font* font = (Font*)calloc(1, sizeof(Font));
    font->surface = ssur_load(file, 0);
    font->align = SFNT_LEFT + SFNT_TOP;
    font->height = font->surface->h;
    return font;
}

WEAK Font* sfnt_load_fixed(const char* file, int width)
{
    Font* font = new_font(file);
    font->first = 32;
    font->count = 96;
    for (int i = 0; i < 96; i++) {
        font->widths[i] = (signed char)width;
        font->offsets[i] = i * width;
        font->present[32 + i] = 1;
    }
    return font;
}

WEAK Font* sfnt_load(const char* file)
{
    Font* font = new_font(file);
    char path[600];
    snprintf(path, sizeof(path), "%s/%s", install_dir, file);
    FILE* f = fopen(path, "rb");
    fseek(f, -2, SEEK_END);
    unsigned char cf[2];
    fread(cf, 1, 2, f);
    font->count = (signed char)cf[0];
    font->first = (signed char)cf[1];
    fseek(f, -2 - cf[0], SEEK_END);
    fread(font->widths, 1, cf[0], f);
    fclose(f);
    for (int i = 1; i < font->count; i++)
        font->offsets[i] = font->offsets[i - 1] + font->widths[i - 1];
    for (int i = 0; i < font->count; i++)
        font->present[font->first + i] = 1;
    return font;
}

WEAK int sfnt_text_width(const Font* font, const char* text)
{
    int w = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        int c = font->present[*p] ? *p : 32;
        w += font->widths[c - font->first];
    }
    return w;
}

WEAK int sfnt_write(Font* font, SDL_Surface* dest, int x, int y, const char* text, int alpha)
{
    int w = sfnt_text_width(font, text);
    if (font->align & SFNT_HCENTER)
        x -= w / 2;
    else if (font->align & SFNT_RIGHT)
        x -= w;
    if (font->align & SFNT_VCENTER)
        y -= font->height / 2;
    else if (font->align & SFNT_BOTTOM)
        y -= font->height;
    if (alpha)
        SDL_SetAlpha(font->surface, SDL_SRCALPHA, (Uint8)(255 - alpha));
    else
        SDL_SetAlpha(font->surface, 0, 0);
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        int i = (font->present[*p] ? *p : 32) - font->first;
        ssur_dest(dest, x, y, font->widths[i], font->height);
        ssur_source(font->surface, font->offsets[i], 0);
        ssur_blit();
        x += font->widths[i];
    }
    return 0;
}

WEAK void sfnt_free(Font* font)
{
    if (!font)
        return;
    if (font->surface)
        SDL_FreeSurface(font->surface);
    free(font);
}

WEAK void sdl_fade_in(void)
{
    SDL_UpdateRect(screen, 0, 0, 0, 0);
}

WEAK void sdl_fade_out(void) {}

WEAK void audio_open(void)
{
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256) < 0) {
        fprintf(stderr, "audio_open: can't open audio device: %s\n", SDL_GetError());
        audio_opened = 0;
        return;
    }
    audio_opened = 1;
    sound_enabled = Config.sound_on;
    if (!sound_enabled)
        Mix_Pause(-1);
    Mix_Volume(-1, sound_mixer_volume(Config.volume));
}

WEAK Mix_Chunk* sound_chunk_load(const char* file)
{
    if (!audio_opened) {
        fprintf(stderr,
                "sound_chunk_load: cannot load WAV '%s' as audio device isn't initated "
                "properly\n",
                file);
        return NULL;
    }
    char path[600];
    snprintf(path, sizeof(path), "%s/sounds/%s", install_dir, file);
    Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromFile(path, "rb"), 1);
    if (!c)
        fprintf(stderr, "chunk_load: couldn't load WAV '%s': %s\n", path, SDL_GetError());
    return c;
}

WEAK void sound_chunk_free(Mix_Chunk* chunk)
{
    if (chunk && audio_opened)
        Mix_FreeChunk(chunk);
}

WEAK void sound_play(Mix_Chunk* chunk)
{
    if (audio_opened && sound_enabled && chunk)
        Mix_PlayChannel(-1, chunk, 0);
}

WEAK void sound_set_on(void)
{
    if (!audio_opened)
        return;
    sound_enabled = Config.sound_on;
    if (!sound_enabled)
        Mix_Pause(-1);
}

WEAK int sound_mixer_volume(int volume)
{
    int v = volume * 16;
    return v < 0 ? 0 : v > 127 ? 127 : v;
}

WEAK void sound_set_volume(void)
{
    if (audio_opened)
        Mix_Volume(-1, sound_mixer_volume(Config.volume));
}

WEAK void audio_close(void)
{
    if (audio_opened) {
        Mix_CloseAudio();
        audio_opened = 0;
    }
}
