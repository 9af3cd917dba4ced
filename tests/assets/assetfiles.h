// Reading the generated data back for the checks: BMP pixels through SDL and the
// 16-bit colour-key rule the game applies to them.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

// The data folder the build fills and the generator that fills it.
std::string data_dir();
std::string generator_path();

struct Rgb8 {
    int r, g, b;
};

// An image loaded with SDL_LoadBMP, as plain RGB pixels.
struct Pic {
    int w = 0, h = 0;
    std::vector<Rgb8> px;
    bool ok() const { return w > 0; }
    const Rgb8& at(int x, int y) const { return px[size_t(y) * w + x]; }
};

Pic load_pic(const std::string& path);

// Black on a 16-bit screen, so never drawn by a colour-keyed blit.
inline bool keyed(const Rgb8& c) { return c.r < 8 && c.g < 4 && c.b < 8; }

// Pixels of the rectangle that a colour-keyed blit draws.
int drawn_count(const Pic& p, int x, int y, int w, int h);

// Mean colour of the drawn pixels of a rectangle.
Rgb8 mean_drawn(const Pic& p, int x, int y, int w, int h);

// Sum of absolute channel differences of two rectangles, pixel by pixel.
long rect_difference(const Pic& a, int ax, int ay, const Pic& b, int bx, int by, int w, int h);

// Relative luminance 0 .. 1 of an sRGB colour (linear light, Rec. 709 weights).
double relative_luminance(Rgb8 c);

// Colour as seen with normal vision or with one of the common colour-vision deficiencies
// at full strength (the simulation of Machado, Oliveira and Fernandes, 2009).
enum Vision { VISION_NORMAL, VISION_PROTAN, VISION_DEUTAN, VISION_TRITAN, VISION_COUNT };
extern const char* const VISION_NAMES[VISION_COUNT];
Rgb8 simulate(Rgb8 c, int vision);
// Perceived difference of two colours: the distance in CIELAB (D65), Delta E 1976.
double delta_e(Rgb8 a, Rgb8 b);

inline int colour_distance(Rgb8 a, Rgb8 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
