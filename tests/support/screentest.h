// Helpers of the tests that draw: a real 16-bit screen on the dummy driver, pixels, BMPs.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "support/testutil.h"

struct Rgb {
    int r, g, b;
};

inline bool operator==(const Rgb& a, const Rgb& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Points install_dir at a fresh data folder and opens a screen of the given size.
class ScreenTest : public testing::Test {
public:
    TempDir data;  // the data folder of the test

    // A path inside the data folder, its parent folders made.
    std::string data_file(const std::string& rel) const;

protected:
    explicit ScreenTest(int w = 160, int h = 120) : w_(w), h_(h) {}
    void SetUp() override;
    void TearDown() override;

private:
    int w_, h_;
    std::string old_install_dir_;
};

// Raw pixel of a 16-bit surface, and its colour read back through the surface's format.
Uint32 pixel_at(SDL_Surface* s, int x, int y);
Rgb rgb_at(SDL_Surface* s, int x, int y);
void put_rgb(SDL_Surface* s, int x, int y, Rgb c);

// The colour c becomes on the screen after the trip through 16 bits.
Rgb on_screen(Rgb c);

// Whether this SDL makes cursors at all: SDL 2's dummy driver, under the compatibility
// library, makes none, and then no test can see which cursor the game shows.
bool sdl_makes_cursors();

// Fills the whole surface with one colour.
void fill_rgb(SDL_Surface* s, Rgb c);

// Writes a 24-bit BMP whose pixels come from colour(x, y).
void save_bmp(const std::string& path, int w, int h, const std::function<Rgb(int, int)>& colour);
