// Reading the generated data back for the checks.
#include "assetfiles.h"

#include <cmath>
#include <cstdlib>

std::string data_dir() { return PELLIX_BUILD_DIR; }

std::string generator_path() { return std::string(PELLIX_BUILD_DIR) + "/tools/assets/pellix_assets"; }

Pic load_pic(const std::string& path)
{
    Pic p;
    SDL_Surface* s = SDL_LoadBMP(path.c_str());
    if (!s)
        return p;
    SDL_LockSurface(s);
    p.w = s->w;
    p.h = s->h;
    p.px.resize(size_t(p.w) * p.h);
    int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++) {
            const Uint8* q = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * bpp;
            Uint32 v = 0;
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
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relative_luminance(Rgb8 c) { return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b); }
