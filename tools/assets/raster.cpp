// Pixels for the asset generator: compositing, noise and the BMP writer.
#include "raster.h"

#include <cstdio>

// Composes premultiplied pixels, turns them into BMP files and supplies the distances and noise
// that shapes and textures are computed from. An image is painted with img_over and img_paste, may
// be made opaque by img_key_sprite or img_flatten, and leaves through write_bmp, which chains
// bmp_encode, px_bytes and write_bytes. The noise functions all rest on hash3 and keep no state,
// so equal arguments give equal results.
void img_over(Image& img, int x, int y, Rgb c, float a)
{
    if (x < 0 || y < 0 || x >= img.w || y >= img.h || a <= 0)
        return;
    Px& p = img.at(x, y);
    a = clamp01(a);
    // The incoming colour is straight and gets multiplied by its coverage here; the stored one
    // already is. White at 0.25 over opaque black gives 0.25 grey with coverage 1.
    p.c = c * a + p.c * (1 - a);
    p.a = a + p.a * (1 - a);
}

void img_paste(Image& dst, const Image& src, int x, int y)
{
    for (int sy = 0; sy < src.h; sy++)
        for (int sx = 0; sx < src.w; sx++) {
            int dx = x + sx, dy = y + sy;
            if (dx < 0 || dy < 0 || dx >= dst.w || dy >= dst.h)
                continue;
            const Px& s = src.at(sx, sy);
            Px& d = dst.at(dx, dy);
            // src is premultiplied already, so multiplying by s.a again would darken soft edges.
            d.c = s.c + d.c * (1 - s.a);
            d.a = s.a + d.a * (1 - s.a);
        }
}

void img_fill(Image& img, Rgb c)
{
    for (Px& p : img.px)
        p = Px{c, 1};
}

void img_key_sprite(Image& img, Rgb edge, float cut)
{
    for (Px& p : img.px) {
        if (p.a < cut) {
            // Coverage 0, not just black, marks the hole: px_bytes writes it as pure black but
            // lifts opaque black.
            p = Px{{0, 0, 0}, 0};
            continue;
        }
        // Fills up the missing coverage: at 0.6, edge adds 0.4 of its colour.
        p.c = p.c + edge * (1 - p.a);
        p.a = 1;
    }
}

void img_flatten(Image& img, Rgb backdrop)
{
    for (Px& p : img.px) {
        p.c = p.c + backdrop * (1 - p.a);
        p.a = 1;
    }
}

// Adding a half rounds to nearest: 0.5 becomes 128. For 1.0 the sum is 255.5, which the cap holds
// at 255.
static uint8_t to8(float v)
{
    float s = clamp01(v) * 255.0f + 0.5f;
    return uint8_t(s > 255 ? 255 : s);
}

void px_bytes(const Px& p, uint8_t out[3])
{
    if (p.a <= 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    // Straight colour: partly covered pixels are only left by callers on purpose.
    Rgb c = p.a >= 1 ? p.c : p.c * (1.0f / p.a);
    out[0] = to8(c.r);
    out[1] = to8(c.g);
    out[2] = to8(c.b);
    // The same limits as keyed in preview.cpp; change both together. Opaque black comes out as 8,
    // 6, 10, while 0, 4, 0 passes unchanged.
    if (out[0] < 8 && out[1] < 4 && out[2] < 8) {
        out[0] = 8;
        out[1] = 6;
        out[2] = 10;
    }
}

static void put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

static void put32(std::vector<uint8_t>& v, uint32_t x)
{
    put16(v, x & 0xffff);
    put16(v, x >> 16);
}

std::vector<uint8_t> bmp_encode(const Image& img)
{
    // Rounds the row up to a multiple of four bytes: a width of 10 gives 32, and the padding loop
    // below adds the 2 missing bytes.
    uint32_t row = (uint32_t(img.w) * 3 + 3) & ~3u;
    uint32_t data = row * uint32_t(img.h);
    std::vector<uint8_t> v;
    v.reserve(54 + data);
    v.push_back('B');
    v.push_back('M');
    put32(v, 54 + data);
    put32(v, 0);
    put32(v, 54);
    put32(v, 40);  // BITMAPINFOHEADER
    put32(v, uint32_t(img.w));
    put32(v, uint32_t(img.h));
    put16(v, 1);
    put16(v, 24);
    put32(v, 0);  // BI_RGB
    put32(v, data);
    put32(v, 2835);  // 72 dpi
    put32(v, 2835);
    put32(v, 0);
    put32(v, 0);
    // The positive height in the header means bottom row first, so y runs downwards to 0.
    for (int y = img.h - 1; y >= 0; y--) {
        for (int x = 0; x < img.w; x++) {
            uint8_t c[3];
            px_bytes(img.at(x, y), c);
            v.push_back(c[2]);
            v.push_back(c[1]);
            v.push_back(c[0]);
        }
        for (uint32_t pad = uint32_t(img.w) * 3; pad < row; pad++)
            v.push_back(0);
    }
    return v;
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered data may only fail to reach the disk on closing, so that result counts too. fclose
    // stands first so that it runs even after a short write.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "%s: write failed\n", path.c_str());
    return ok;
}

bool write_bmp(const std::string& path, const Image& img) { return write_bytes(path, bmp_encode(img)); }

// hw and hh are half sizes with the rounding included. For 10, 10 and round 2, the point (13, 0)
// gives 5 - 2 = 3 and the centre gives -10.
float sd_box(float x, float y, float hw, float hh, float round)
{
    float qx = std::fabs(x) - hw + round, qy = std::fabs(y) - hh + round;
    float ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
    float in = std::fmax(qx, qy);
    return std::sqrt(ox * ox + oy * oy) + (in < 0 ? in : 0) - round;
}

float sd_segment(float x, float y, float ax, float ay, float bx, float by)
{
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // Clamping keeps the nearest point between the two ends. The ends must differ, or this divides
    // by zero.
    float t = clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
    float ex = px - dx * t, ey = py - dy * t;
    return std::sqrt(ex * ex + ey * ey);
}

float sd_polygon(float x, float y, const float* pts, int n)
{
    float d = 1e9f;
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        float xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
        d = std::fmin(d, sd_segment(x, y, xi, yi, xj, yj));
        // Counts the edges crossed by a ray to the right; an odd count means inside. The first
        // test also rules out level edges, so yj - yi is never 0 in the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside ? -d : d;
}

uint32_t hash3(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ uint32_t(seed) * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Keeps 24 bits, which a float holds exactly, so the result stays below 1.
float hashf(int x, int y, int seed) { return (hash3(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

static int wrap(int v, int period)
{
    if (period <= 0)
        return v;
    v %= period;
    // The remainder keeps the sign in C++: -1 with period 4 stays -1 and becomes 3 here.
    return v < 0 ? v + period : v;
}

float vnoise(float x, float y, int period, int seed)
{
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // With period 4, x = 3.5 blends columns 3 and 0, which is why the right edge runs on into the
    // left.
    int x0 = wrap(ix, period), x1 = wrap(ix + 1, period), y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
    float a = hashf(x0, y0, seed), b = hashf(x1, y0, seed), c = hashf(x0, y1, seed), d = hashf(x1, y1, seed);
    return mixf(mixf(a, b, tx), mixf(c, d, tx), ty);
}

float fbm(float x, float y, int period, int octaves, int seed)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; i++) {
        sum += vnoise(x, y, period, seed + i * 101) * amp;
        norm += amp;
        x *= 2;
        y *= 2;
        // The period grows along with the coordinates, so every octave still tiles. Dividing by
        // norm (0.875 for three octaves) restores the range; at least one octave is needed.
        period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

float voronoi(float x, float y, int period, int seed, int* id, float* second)
{
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float best = 1e9f, next = 1e9f;
    int best_id = 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            int cx = ix + dx, cy = iy + dy;
            int wx = wrap(cx, period), wy = wrap(cy, period);
            // The hash uses the wrapped cell but the position the unwrapped one, so distances stay
            // right across the seam.
            float px = cx + 0.15f + 0.7f * hashf(wx, wy, seed);
            float py = cy + 0.15f + 0.7f * hashf(wx, wy, seed + 7);
            float d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
            if (d < best) {
                // The old nearest point becomes the second nearest, so it must be saved before
                // best changes.
                next = best;
                best = d;
                best_id = int(hash3(wx, wy, seed + 13) & 0x7fffffff);
            } else if (d < next) {
                next = d;
            }
        }
    if (id)
        *id = best_id;
    if (second)
        *second = next;
    return best;
}
