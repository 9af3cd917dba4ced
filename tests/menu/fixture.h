// A small title screen for the menu tests: images, fonts and a click in a temporary
// install folder, SDL started headless, and helpers that feed real SDL events.
#pragma once

#include <string>

#include <SDL.h>

#include "support/testutil.h"

// Colours of the fixture pictures; glyphs are solid blocks so a pixel tells the font.
extern const SDL_Color kBackground;  // title.bmp
extern const SDL_Color kYellow;      // f_yellow.bmp glyphs
extern const SDL_Color kWhite;       // f_white.bmp glyphs

enum {
    kTitleW = 512,
    kTitleH = 384,
    kGlyphW = 10,  // the menu fonts' fixed width
    kGlyphH = 16,
};

// Writes gfx/title.bmp, logo.bmp, f_yellow.bmp, f_white.bmp, tiny.sdlfnt and
// sounds/click.wav (two seconds long) into dir.
void write_menu_assets(const std::string& dir);

// A 96-glyph fixed strip: every glyph but the space a solid block of colour.
void write_glyph_strip(const std::string& path, int glyph_w, int glyph_h, SDL_Color colour);

// Starts SDL video and audio once for the test binary (dummy drivers).
void start_sdl_once();

// Opens the mixer (audio_open) so that clicks really play; closes it again.
void open_audio();
void close_audio();

// Channels playing right now: the clicks since the last silence().
int clicks();
void silence();

// Pushes one event through SDL's queue and hands what comes out to MM_Evt.
int send(const SDL_Event& event);
int key_down(int sym, int unicode = 0);
int key_up(int sym);
int motion(int x, int y);
int button_up(int button);

// Colour of a screen pixel.
SDL_Color pixel_at(int x, int y);
bool near_colour(SDL_Color a, SDL_Color b, int tolerance = 12);
