// Reading the generated data back for the checks.
#include "assetfiles.h"

#include <cmath>
#include <cstdlib>

// Loads images into plain RGB pixels and measures them for the tests. load_pic hides the file's
// pixel format, and the rectangle functions then work on Pic alone, without bounds checks, so
// callers must keep rectangles inside the picture. The colour functions first undo the sRGB curve
// through linear, and simulate returns to 8-bit values through encode.
std::string data_dir() { return PELLIX_BUILD_DIR; }

std::string generator_path() { return std::string(PELLIX_BUILD_DIR) + "/tools/assets/pellix_assets"; }

Pic load_pic(const std::string& path)
{
    Pic p;
    SDL_Surface* s = SDL_LoadBMP(path.c_str());
    // The empty Pic has width 0, so ok() tells the caller that loading failed.
    if (!s)
        return p;
    SDL_LockSurface(s);
    p.w = s->w;
    p.h = s->h;
    p.px.resize(size_t(p.w) * p.h);
    int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            // Rows are pitch bytes apart, which may be more than w * bpp because of padding.
            const Uint8* q = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * bpp;
            Uint32 v = 0;
            // Joins 1 to 4 bytes, lowest first; for 8-bit images the value is a palette index that
            // SDL_GetRGB looks up.
            for (int i = 0; i < bpp; i++)
                v |= Uint32(q[i]) << (8 * i);
            Uint8 r, g, b;
            SDL_GetRGB(v, s->format, &r, &g, &b);
            p.px[size_t(y) * p.w + x] = {r, g, b};
        }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return p;
}

int drawn_count(const Pic& p, int x, int y, int w, int h)
{
    int n = 0;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            n += keyed(p.at(i, j)) ? 0 : 1;
    return n;
}

Rgb8 mean_drawn(const Pic& p, int x, int y, int w, int h)
{
    long r = 0, g = 0, b = 0, n = 0;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) {
            const Rgb8& c = p.at(i, j);
            if (keyed(c))
                continue;
            r += c.r;
            g += c.g;
            b += c.b;
            n++;
        }
    // A rectangle without drawn pixels gives black instead of a division by zero.
    if (n == 0)
        return {0, 0, 0};
    return {int(r / n), int(g / n), int(b / n)};
}

long rect_difference(const Pic& a, int ax, int ay, const Pic& b, int bx, int by, int w, int h)
{
    long sum = 0;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            sum += colour_distance(a.at(ax + i, ay + j), b.at(bx + i, by + j));
    return sum;
}

static double linear(int v)
{
    double c = v / 255.0;
    // Dark values lie on the curve's straight part: 10 / 255 is about 0.039 and is divided by
    // 12.92, while 11 already takes the power.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relative_luminance(Rgb8 c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }

static int encode(double l)
{
    // simulate can leave the range 0 to 1: pure green under protanopia gives red 1.05 and blue
    // -0.05, which become 255 and 0.
    l = l < 0 ? 0 : (l > 1 ? 1 : l);
    double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return int(std::lround(c * 255));
}

// Indexed by Vision, so the order must match the enum and the matrices in simulate.
const char* const VISION_NAMES[VISION_COUNT] = {"normal", "protanopia", "deuteranopia", "tritanopia"};

Rgb8 simulate(Rgb8 c, int vision)
{
    // Applied to linear light.
    static const double M[VISION_COUNT][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}},
        {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}},
        {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}},
    };
    // Each matrix row sums to 1 within rounding, so greys keep their colour. vision is used as an
    // index unchecked.
    double in[3] = {linear(c.r), linear(c.g), linear(c.b)}, out[3];
    for (int i = 0; i < 3; i++)
        out[i] = M[vision][i][0] * in[0] + M[vision][i][1] * in[1] + M[vision][i][2] * in[2];
    return {encode(out[0]), encode(out[1]), encode(out[2])};
}

static void lab(Rgb8 c, double out[3])
{
    double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    // Dividing by the white point brings white to about 1 in all three, hence L near 100 and a and
    // b near 0.
    double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, 0.2126 * r + 0.7152 * g + 0.0722 * b,
                     (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883};
    // The straight piece replaces the cube root near zero; black gives 16 / 116, which makes L
    // exactly cancel to about 0.
    for (double& v : xyz)
        v = v > 0.008856 ? std::cbrt(v) : 7.787 * v + 16.0 / 116;
    out[0] = 116 * xyz[1] - 16;
    out[1] = 500 * (xyz[0] - xyz[1]);
    out[2] = 200 * (xyz[1] - xyz[2]);
}

double delta_e(Rgb8 a, Rgb8 b)
{
    double la[3], lb[3];
    lab(a, la);
    lab(b, lb);
    return std::sqrt((la[0] - lb[0]) * (la[0] - lb[0]) + (la[1] - lb[1]) * (la[1] - lb[1]) +
                     (la[2] - lb[2]) * (la[2] - lb[2]));
}
