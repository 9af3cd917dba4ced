// Bitmap fonts: glyph strips with a width table, and one-line text output.
#pragma once

#include <SDL.h>

enum {
    SFNT_LEFT = 2,
    SFNT_HCENTER = 4,
    SFNT_RIGHT = 8,
    SFNT_TOP = 16,
    SFNT_VCENTER = 32,
    SFNT_BOTTOM = 64,
};

struct Font {
    SDL_Surface* surface;        // the glyph strip; black is see-through
    int align;                   // SFNT_* flags used by sfnt_write
    int height;                  // glyph height = strip height
    signed char widths[256];     // width of glyph i (character first + i)
    int offsets[256];            // x of glyph i in the strip
    unsigned char present[256];  // 1 when the font has a glyph for that code
    signed char first;           // code of glyph 0
    signed char count;           // number of glyphs
};

// A font file (.sdlfnt: a BMP followed by widths, count and first), relative to install_dir.
Font* sfnt_load(const char* file);

// The same, but a file that sfnt_load refuses (ending the program) gives null instead.
// The test seam of the font fuzzer; the game itself always uses sfnt_load.
Font* sfnt_try_load(const char* file);

// A fixed-width font from a BMP strip of the 96 characters 32..127.
Font* sfnt_load_fixed(const char* file, int width);

// Draws one line of text at (x, y) placed by font->align, at transparency level alpha.
// Queues nothing for the screen update. Returns 0.
int sfnt_write(Font* font, SDL_Surface* dest, int x, int y, const char* text, int alpha);

// Width in pixels sfnt_write would give the text.
int sfnt_text_width(const Font* font, const char* text);

// Frees the glyph strip and the font; null is ignored.
void sfnt_free(Font* font);
