// The desktop icons: three marbles of a figure on a board tile, the fourth spot waiting.
#include "icons.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "marbles.h"

namespace {

const int SIZES[] = {16, 24, 32, 48, 64, 128, 256};

// Marble k sits in cell (col, row) of the tile's 2 x 2 well; the empty cell is the target.
struct Spot {
    int col, row, k;
};
const Spot SPOTS[] = {{0, 0, 2}, {0, 1, 0}, {1, 1, 5}};

uint8_t to8(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0)
{
    static uint32_t table[256];
    if (!table[1])
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int b = 0; b < 8; b++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    crc = ~crc;
    for (size_t i = 0; i < n; i++)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8)
        v.push_back(uint8_t(x >> s));
}

void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    put32(png, uint32_t(data.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(png, crc32(png.data() + start, png.size() - start));
}

// A zlib stream of stored blocks: no compression, but every decoder reads it.
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> z{0x78, 0x01};
    size_t pos = 0;
    do {
        size_t n = std::min<size_t>(raw.size() - pos, 65535);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    return z;
}

}  // namespace

Image make_desktop_icon(int size)
{
    const float s = float(size);
    const float half = s / 2;
    // Small icons drop the grid and the target ring: at 16 pixels they are noise.
    const bool detail = size >= 32;
    const float tile_half = s * 0.44f, tile_round = s * 0.16f;
    const float well_half = s * 0.33f, well_round = s * 0.08f;
    const float cell = well_half;  // two cells across the well
    const float r = cell * 0.44f;
    auto centre = [&](int col, int row, float& cx, float& cy) {
        cx = half - well_half + cell * (col + 0.5f);
        cy = half - well_half + cell * (row + 0.5f);
    };

    return img_render(size, size, 4, [&](float x, float y, Rgb& c) {
        float dx = x - half, dy = y - half;
        float tile = sd_box(dx, dy, tile_half, tile_half, tile_round);
        float cover = fill_of(tile, std::max(0.5f, s / 128));
        if (cover <= 0)
            return 0.0f;
        // Brushed metal, lit from the top left, with a light lip along that edge.
        float streak = fbm(x / s * 8, y / s * 96, 0, 3, 11) - 0.5f;
        c = mix(rgb8(62, 72, 100), rgb8(28, 32, 50), (x + y) / (2 * s)) * (1 + streak * 0.14f);
        float lip = smooth(-s * 0.035f, 0, tile);
        c = mix(c, (dx + dy < 0) ? rgb8(120, 134, 170) : rgb8(14, 16, 26), lip * 0.8f);

        float well = sd_box(dx, dy, well_half, well_half, well_round);
        if (well < s * 0.02f) {
            float depth = smooth(0, -s * 0.06f, well);
            Rgb in = mix(rgb8(14, 18, 30), rgb8(24, 30, 50), (y - half + well_half) / (2 * well_half));
            // The lip throws a shadow from the top left into the well.
            float shade = smooth(-s * 0.05f, 0, sd_box(dx - s * 0.02f, dy - s * 0.02f, well_half, well_half, well_round));
            in = in * (1 - 0.45f * shade) * (0.8f + 0.2f * depth);
            c = mix(c, in, smooth(s * 0.02f, 0, well));
            if (detail) {
                float gx = std::fabs(dx), gy = std::fabs(dy);
                float line = std::fmin(gx, gy);
                if (well < -s * 0.01f)
                    c = mix(c, rgb8(44, 54, 84), smooth(s * 0.012f, 0, line) * 0.7f);
            }
        }

        // The empty cell of the figure: a faint ring where the fourth marble belongs.
        if (detail) {
            float cx, cy;
            centre(1, 0, cx, cy);
            float ring = std::fabs(sd_circle(x - cx, y - cy, r * 0.8f));
            c = mix(c, rgb8(120, 200, 255), smooth(s * 0.022f, s * 0.006f, ring) * 0.55f);
        }

        for (const Spot& spot : SPOTS) {
            float cx, cy;
            centre(spot.col, spot.row, cx, cy);
            // A soft shadow below and to the right of the marble.
            float shadow = sd_circle(x - cx - r * 0.18f, y - cy - r * 0.24f, r);
            c = c * (1 - 0.6f * smooth(r * 0.35f, -r * 0.2f, shadow));
            Rgb m;
            if (marble_sample(x, y, cx, cy, r, spot.k, 0, 0.34f, m) > 0)
                c = m;
        }
        return cover;
    });
}

std::vector<uint8_t> png_encode(const Image& img)
{
    std::vector<uint8_t> raw;
    raw.reserve(size_t(img.w * 4 + 1) * img.h);
    for (int y = 0; y < img.h; y++) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < img.w; x++) {
            const Px& p = img.at(x, y);
            Rgb c = p.a > 0 ? p.c * (1.0f / p.a) : Rgb{0, 0, 0};
            raw.push_back(to8(c.r));
            raw.push_back(to8(c.g));
            raw.push_back(to8(c.b));
            raw.push_back(to8(p.a));
        }
    }
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, uint32_t(img.w));
    put32(header, uint32_t(img.h));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib_stored(raw));
    chunk(png, "IEND", {});
    return png;
}

bool icons_write(const std::string& out_dir)
{
    bool ok = true;
    for (int size : SIZES) {
        std::string dir = out_dir + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "pellix_assets: cannot make '%s': %s\n", dir.c_str(), ec.message().c_str());
            ok = false;
            continue;
        }
        if (!write_bytes(dir + "/pellix.png", png_encode(make_desktop_icon(size))))
            ok = false;
    }
    return ok;
}
