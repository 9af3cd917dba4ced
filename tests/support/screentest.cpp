// Helpers of the tests that draw: a real screen on the dummy driver, pixels, BMPs.
#include "support/screentest.h"

#include <string.h>

#include "core/globals.h"
#include "shell/config.h"
#include "shell/video.h"

// Gives each drawing test its own SDL video session and data folder, and handles pixels through
// the surface's own format. SetUp() saves install_dir before redirecting it, and TearDown() puts
// it back after closing SDL. Colours lose low bits on a 16-bit surface, so expected values should
// pass through on_screen() before they are compared with rgb_at().
void ScreenTest::SetUp()
{
    old_install_dir_ = install_dir;
    snprintf(install_dir, sizeof(install_dir), "%s", data.path().c_str());
    quit_requested = 0;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Config.fullscreen = 0;
    sdl_setvideomode(w_, h_, 16, 0);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->format->BitsPerPixel, 16);
}

void ScreenTest::TearDown()
{
    sdl_clear_rects();
    SDL_Quit();
    // SDL_Quit() frees the video surface, so the pointer must not outlive it.
    screen = NULL;
    quit_requested = 0;
    snprintf(install_dir, sizeof(install_dir), "%s", old_install_dir_.c_str());
}

std::string ScreenTest::data_file(const std::string& rel) const
{
    std::string path = data.file(rel);
    // TempDir::file() joins with a slash, so one is always found; for a plain file name the parent
    // is the data folder itself.
    size_t slash = path.rfind('/');
    make_dirs(path.substr(0, slash));
    return path;
}

Uint32 pixel_at(SDL_Surface* s, int x, int y)
{
    SDL_LockSurface(s);
    // pitch counts bytes, so the row offset is added before the cast to 16-bit pixels.
    Uint32 p = ((Uint16*)((Uint8*)s->pixels + y * s->pitch))[x];
    SDL_UnlockSurface(s);
    return p;
}

Rgb rgb_at(SDL_Surface* s, int x, int y)
{
    Uint8 r, g, b;
    SDL_GetRGB(pixel_at(s, x, y), s->format, &r, &g, &b);
    return Rgb{r, g, b};
}

void put_rgb(SDL_Surface* s, int x, int y, Rgb c)
{
    SDL_Rect r = {(Sint16)x, (Sint16)y, 1, 1};
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, (Uint8)c.r, (Uint8)c.g, (Uint8)c.b));
}

Rgb on_screen(Rgb c)
{
    Uint8 r, g, b;
    SDL_GetRGB(SDL_MapRGB(screen->format, (Uint8)c.r, (Uint8)c.g, (Uint8)c.b), screen->format,
               &r, &g, &b);
    return Rgb{r, g, b};
}

bool sdl_makes_cursors()
{
    // One bit a pixel: 16 x 16 / 8 = 32 bytes for each plane.
    static Uint8 data[32], mask[32];
    SDL_Cursor* c = SDL_CreateCursor(data, mask, 16, 16, 8, 8);
    if (!c)
        return false;
    SDL_FreeCursor(c);
    return true;
}

void fill_rgb(SDL_Surface* s, Rgb c)
{
    SDL_FillRect(s, NULL, SDL_MapRGB(s->format, (Uint8)c.r, (Uint8)c.g, (Uint8)c.b));
}

void save_bmp(const std::string& path, int w, int h, const std::function<Rgb(int, int)>& colour)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            put_rgb(s, x, y, colour(x, y));
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0) << path;
    SDL_FreeSurface(s);
}
