// Bitmap fonts: glyph strips with a width table, and one-line text output.
#include "graphics/font.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/globals.h"
#include "graphics/surface.h"
#include "platform/platform.h"

// A fresh font around the glyph strip; both loaders start here. Only the test seam
// asks for an optional strip (then null when it cannot be loaded).
static Font* font_new(const char* file, Uint32 flags = 0)
{
    Font* font = (Font*)calloc(1, sizeof(Font));
    if (!font) {
        fprintf(stderr, "ERR: sfnt_load: not enough memory\n");
        exit(1);
    }
    font->surface = ssur_load(file, flags);
    if (!font->surface) {
        free(font);
        return NULL;
    }
    font->align = SFNT_LEFT + SFNT_TOP;
    font->height = font->surface->h;
    return font;
}

// A font whose tables would send a glyph outside the strip is never used.
static void font_refuse(Font* font, const char* file)
{
    fprintf(stderr, "ERR: sfnt_load: bad font file '%s/%s'\n", install_dir, file);
    sfnt_free(font);
    exit(1);
}

// Offsets and present flags from first, count and widths; 0 when they fit the strip
// and the font has a space, which stands in for every missing character.
static int font_tables(Font* font)
{
    if (font->first < 0 || font->count < 1)
        return 1;
    int x = 0;
    for (int i = 0; i < font->count; i++) {
        if (font->widths[i] < 0)
            return 1;
        font->offsets[i] = x;
        x += font->widths[i];
    }
    if (x > font->surface->w)
        return 1;
    memset(font->present, 0, sizeof(font->present));
    for (int i = 0; i < font->count; i++)
        font->present[font->first + i] = 1;
    return font->present[(int)' '] ? 0 : 1;
}

// Reads the trailer at the end of the file: widths, then count, then first.
static int read_trailer(const char* file, Font* font)
{
    char path[PLAT_PATH_MAX];
    int len = snprintf(path, sizeof(path), "%s/%s", install_dir, file);
    if (len < 0 || len >= (int)sizeof(path))
        return 1;
    FILE* f = plat_open_regular(path);
    if (!f)
        return 1;
    int result = 1;
    unsigned char tail[2];
    if (fseek(f, -2, SEEK_END) == 0 && fread(tail, 1, 2, f) == 2 && tail[0] <= 127 &&
        tail[1] <= 127) {
        int count = tail[0];
        unsigned char widths[127];
        if (count > 0 && fseek(f, -2L - count, SEEK_END) == 0 &&
            fread(widths, 1, (size_t)count, f) == (size_t)count) {
            font->count = (signed char)count;
            font->first = (signed char)tail[1];
            for (int i = 0; i < count; i++)
                font->widths[i] = (signed char)(widths[i] <= 127 ? widths[i] : -1);
            result = 0;
        }
    }
    fclose(f);
    return result;
}

Font* sfnt_load(const char* file)
{
    Font* font = font_new(file);
    if (read_trailer(file, font) != 0 || font_tables(font) != 0)
        font_refuse(font, file);
    return font;
}

Font* sfnt_try_load(const char* file)
{
    Font* font = font_new(file, SSUR_OPTIONAL);
    if (font && (read_trailer(file, font) != 0 || font_tables(font) != 0)) {
        sfnt_free(font);
        return NULL;
    }
    return font;
}

Font* sfnt_load_fixed(const char* file, int width)
{
    Font* font = font_new(file);
    font->first = 32;
    font->count = 96;
    int w = width < 0 ? -1 : width > 127 ? -1 : width;
    for (int i = 0; i < 96; i++)
        font->widths[i] = (signed char)w;
    if (font_tables(font) != 0)
        font_refuse(font, file);
    return font;
}

// The glyph drawn for a character: missing ones become the space.
static int glyph_of(const Font* font, unsigned char c)
{
    if (!font->present[c])
        c = ' ';
    if (!font->present[c])
        return -1;
    return c - font->first;
}

int sfnt_text_width(const Font* font, const char* text)
{
    if (!font || !text)
        return 0;
    int width = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        int i = glyph_of(font, *p);
        if (i >= 0)
            width += font->widths[i];
    }
    return width;
}

int sfnt_write(Font* font, SDL_Surface* dest, int x, int y, const char* text, int alpha)
{
    if (!font || !dest || !text)
        return 0;
    int width = sfnt_text_width(font, text);
    if (font->align & SFNT_HCENTER)
        x -= width / 2;
    else if (font->align & SFNT_RIGHT)
        x -= width;
    if (font->align & SFNT_VCENTER)
        y -= font->height / 2;
    else if (font->align & SFNT_BOTTOM)
        y -= font->height;

    if (alpha == 0)
        SDL_SetAlpha(font->surface, 0, 0);
    else
        SDL_SetAlpha(font->surface, SDL_SRCALPHA, (Uint8)(255 - (alpha & 0xFF)));

    // Only what can touch the destination is blitted, so that positions never leave
    // the layer's 16-bit rectangles.
    if (y >= dest->h || y + font->height <= 0)
        return 0;
    for (const unsigned char* p = (const unsigned char*)text; *p && x < dest->w; p++) {
        int i = glyph_of(font, *p);
        if (i < 0)
            continue;
        if (x + font->widths[i] > 0) {
            ssur_dest(dest, x, y, font->widths[i], font->height);
            ssur_source(font->surface, font->offsets[i], 0);
            ssur_blit();
        }
        x += font->widths[i];
    }
    return 0;
}

void sfnt_free(Font* font)
{
    if (!font)
        return;
    if (font->surface)
        SDL_FreeSurface(font->surface);
    free(font);
}
