// The menu tests' title screen and event helpers.
#include "fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <SDL_mixer.h>

#include "audio/sound.h"
#include "core/globals.h"
#include "menu/manager.h"
#include "shell/config.h"
#include "shell/video.h"

// A namespace-scope const is private to its file in C++; the extern declarations in fixture.h are
// what let the other tests link to these.
const SDL_Color kBackground = {0, 0, 96, 0};
const SDL_Color kYellow = {255, 255, 0, 0};
const SDL_Color kWhite = {255, 255, 255, 0};

namespace {

SDL_Surface* new_rgb(int w, int h)
{
    // The masks put red in the high byte and leave out alpha. SDL zeroes a new surface, so
    // whatever is not filled stays black.
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
}

void fill(SDL_Surface* s, int x, int y, int w, int h, SDL_Color c)
{
    SDL_Rect r = {(Sint16)x, (Sint16)y, (Uint16)w, (Uint16)h};
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, c.r, c.g, c.b));
}

// Takes ownership of s, so callers must not use the surface afterwards.
void save(SDL_Surface* s, const std::string& path)
{
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0) << path;
    SDL_FreeSurface(s);
}

// A two-second tone, long enough that every click still plays when it is counted.
std::string click_wav()
{
    const int rate = 22050, frames = rate * 2;
    std::string data;
    for (int i = 0; i < frames; i++) {
        // The amplitude of 8000 fits a signed 16-bit sample. Each is written low byte first, once
        // per channel, so -2 becomes FE FF twice.
        int v = (int)(8000 * std::sin(i * 0.05));
        for (int ch = 0; ch < 2; ch++) {
            data += (char)(v & 0xFF);
            data += (char)((v >> 8) & 0xFF);
        }
    }
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the fmt chunk, 8 for the data
    // header, then the samples. With 44100 frames of 4 bytes that is 36 + 176400.
    std::string wav = "RIFF" + le32(36 + (int)data.size()) + "WAVEfmt " + le32(16);
    wav += bytes_of({1, 0, 2, 0}) + le32(rate) + le32(rate * 4) + bytes_of({4, 0, 16, 0});
    return wav + "data" + le32((int)data.size()) + data;
}

}  // namespace

void write_glyph_strip(const std::string& path, int glyph_w, int glyph_h, SDL_Color colour)
{
    SDL_Surface* s = new_rgb(96 * glyph_w, glyph_h);
    fill(s, glyph_w, 0, 95 * glyph_w, glyph_h, colour);  // glyph 0 is the space
    save(s, path);
}

void write_menu_assets(const std::string& dir)
{
    // SDL_SaveBMP creates no folders, so both must exist before the first save.
    make_dirs(dir + "/gfx");
    make_dirs(dir + "/sounds");
    SDL_Surface* title = new_rgb(kTitleW, kTitleH);
    fill(title, 0, 0, kTitleW, kTitleH, kBackground);
    save(title, dir + "/gfx/title.bmp");
    SDL_Surface* logo = new_rgb(100, 40);
    fill(logo, 0, 0, 100, 40, SDL_Color{200, 0, 0, 0});
    save(logo, dir + "/gfx/logo.bmp");
    write_glyph_strip(dir + "/gfx/f_yellow.bmp", kGlyphW, kGlyphH, kYellow);
    write_glyph_strip(dir + "/gfx/f_white.bmp", kGlyphW, kGlyphH, kWhite);
    // The small font: a BMP strip of glyphs 4 wide, then widths, count and first.
    std::string tiny_bmp = dir + "/gfx/tiny.bmp";
    write_glyph_strip(tiny_bmp, 4, 6, SDL_Color{0, 255, 0, 0});
    // One width byte per glyph; with first code 32 and count 96 the font covers codes 32 to 127.
    std::string font = read_file(tiny_bmp) + std::string(96, (char)4);
    font += (char)96;
    font += (char)32;
    write_file(dir + "/gfx/tiny.sdlfnt", font);
    write_file(dir + "/sounds/click.wav", click_wav());
}

void start_sdl_once()
{
    static bool started = false;
    if (started)
        return;
    // Set before SDL_Init, so a failed start is reported once and not tried again by later tests.
    started = true;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER), 0) << SDL_GetError();
    SDL_EnableUNICODE(1);
    atexit(SDL_Quit);
}

void open_audio()
{
    // Both settings have to be in place before audio_open, which reads them for the mute state and
    // the channel volume.
    Config.sound_on = 1;
    Config.volume = 6;
    capture([] { audio_open(); });
    ASSERT_EQ(audio_opened, 1);
}

void close_audio()
{
    audio_close();
    // Cleared here as well, so the assertion in the next open_audio cannot pass on a flag left
    // from an earlier test.
    audio_opened = 0;
}

int clicks()
{
    // SDL_mixer starts with 8 channels; unless more are allocated, a ninth overlapping click is
    // not counted.
    return Mix_Playing(-1);
}

void silence()
{
    Mix_HaltChannel(-1);
}

int send(const SDL_Event& event)
{
    SDL_Event copy = event;
    EXPECT_EQ(SDL_PushEvent(&copy), 0);
    SDL_Event out;
    // Only our own event is in the queue; the dummy driver makes none.
    while (SDL_PollEvent(&out)) {
        // Returns MM_Evt's own result, which the tests compare with menu codes; events of other
        // types are dropped.
        if (out.type == event.type)
            return MM_Evt(&out);
    }
    ADD_FAILURE() << "event lost";
    return -1;
}

int key_down(int sym, int unicode)
{
    SDL_Event e;
    // Zeroing the whole union keeps fields not set below, such as the modifiers, from holding
    // stack garbage.
    memset(&e, 0, sizeof(e));
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = (SDLKey)sym;
    e.key.keysym.unicode = (Uint16)unicode;
    return send(e);
}

int key_up(int sym)
{
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_KEYUP;
    e.key.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = (SDLKey)sym;
    return send(e);
}

int motion(int x, int y)
{
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = (Uint16)x;
    e.motion.y = (Uint16)y;
    return send(e);
}

int button_up(int button)
{
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_MOUSEBUTTONUP;
    e.button.type = SDL_MOUSEBUTTONUP;
    // The position stays 0,0, so a tap acts on the current highlight, not on a place.
    e.button.button = (Uint8)button;
    e.button.state = SDL_RELEASED;
    return send(e);
}

SDL_Color pixel_at(int x, int y)
{
    SDL_LockSurface(screen);
    // Needs a 16-bit screen and a point inside it. The pitch is in bytes and may include padding,
    // hence pitch / 2 rather than the width.
    Uint16 p = ((Uint16*)screen->pixels)[y * (screen->pitch / 2) + x];
    SDL_UnlockSurface(screen);
    SDL_Color c = {0, 0, 0, 0};
    SDL_GetRGB(p, screen->format, &c.r, &c.g, &c.b);
    return c;
}

bool near_colour(SDL_Color a, SDL_Color b, int tolerance)
{
    // Absorbs the rounding of 16-bit pixels: red 200 keeps only 5 bits and reads back as about
    // 206. The limit is inclusive per channel.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}
