// Pixels for the asset generator: colours, images, shapes, noise, BMP output.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    float r, g, b;
};

inline Rgb rgb8(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
inline float luma(Rgb c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float mixf(float a, float b, float t) { return a + (b - a) * t; }
inline float smooth(float e0, float e1, float v)
{
    float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// A colour with its coverage; colours are kept premultiplied so that "over" is one line.
struct Px {
    Rgb c;    // premultiplied colour
    float a;  // coverage, 0 nothing .. 1 opaque
};

struct Image {
    int w = 0, h = 0;
    std::vector<Px> px;

    Image() = default;
    Image(int width, int height) : w(width), h(height), px(size_t(width) * height, Px{{0, 0, 0}, 0}) {}
    Px& at(int x, int y) { return px[size_t(y) * w + x]; }
    const Px& at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Paints a straight (not premultiplied) colour over the pixel with coverage a.
void img_over(Image& img, int x, int y, Rgb c, float a);
// Paints src over dst with its top-left corner at (x, y).
void img_paste(Image& dst, const Image& src, int x, int y);
// Fills the whole image opaque with one colour.
void img_fill(Image& img, Rgb c);

// Renders w x h pixels by sampling f(x, y, &colour) -> coverage n x n times per pixel.
// f gets continuous coordinates (pixel centres at .5) and returns a straight colour.
template <typename F>
Image img_render(int w, int h, int n, F f)
{
    Image img(w, h);
    float inv = 1.0f / float(n * n);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            Rgb acc{0, 0, 0};
            float cov = 0;
            for (int sy = 0; sy < n; sy++)
                for (int sx = 0; sx < n; sx++) {
                    Rgb c{0, 0, 0};
                    float a = f(x + (sx + 0.5f) / n, y + (sy + 0.5f) / n, c);
                    acc = acc + c * a;
                    cov += a;
                }
            img.at(x, y) = Px{acc * inv, cov * inv};
        }
    return img;
}

// Sprites are drawn with black as the see-through colour: every pixel whose coverage is
// below cut becomes see-through; the rest become opaque, their soft edge laid over edge.
void img_key_sprite(Image& img, Rgb edge, float cut);
// Makes every pixel opaque by laying the image over a backdrop colour.
void img_flatten(Image& img, Rgb backdrop);

// The 8-bit colour a pixel is written as. See-through pixels are pure black; any other
// pixel that would map to black in a 16-bit screen (red < 8, green < 4, blue < 8) is
// lifted just above it, so that dark paint never turns into a hole.
void px_bytes(const Px& p, uint8_t out[3]);

// A 24-bit uncompressed BMP, bottom-up, as SDL_LoadBMP reads it.
std::vector<uint8_t> bmp_encode(const Image& img);
// Writes bytes to a file; prints the reason and returns false on failure.
bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool write_bmp(const std::string& path, const Image& img);

// Signed distances (negative inside), in the same units as the arguments.
inline float sd_circle(float x, float y, float r) { return std::sqrt(x * x + y * y) - r; }
float sd_box(float x, float y, float hw, float hh, float round);
float sd_segment(float x, float y, float ax, float ay, float bx, float by);
// A convex or concave polygon given as x0, y0, x1, y1, ...
float sd_polygon(float x, float y, const float* pts, int n);
// Coverage of a shape from its distance, with a soft edge of about one unit.
inline float fill_of(float d, float soft = 0.5f) { return clamp01(0.5f - d / (2 * soft)); }

// Deterministic hash noise; everything the generator makes depends only on these.
uint32_t hash3(int x, int y, int seed);
float hashf(int x, int y, int seed);  // 0 .. 1
// Smooth value noise with a lattice wrapped every period cells (seamless tiling).
float vnoise(float x, float y, int period, int seed);
// Sum of octaves of vnoise, 0 .. 1; the period doubles with every octave.
float fbm(float x, float y, int period, int octaves, int seed);
// Distance to the nearest cell point of a wrapped Voronoi lattice, and that point's id.
float voronoi(float x, float y, int period, int seed, int* id, float* second);

// A small generator of pseudo-random numbers for the sound and particle work.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float unit() { return (next() >> 8) * (1.0f / 16777216.0f); }  // 0 .. 1
    float sym() { return unit() * 2 - 1; }                          // -1 .. 1
};
