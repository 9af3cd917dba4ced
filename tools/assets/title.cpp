// The title screen: a small ray tracer draws glass marbles on a polished floor under a
// dusk sky; the logo is the game's name in a glossy gold with a dark outline.
#include "title.h"

#include <algorithm>
#include <cmath>

#include "marbles.h"

namespace {

struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 norm(V3 a) { return a * (1.0f / std::sqrt(dot(a, a))); }
V3 reflect(V3 d, V3 n) { return d - n * (2 * dot(d, n)); }

struct Ball {
    V3 c;
    float r;
    int colour;
    float spin;  // turns the mark away from the camera a little
};

// Marbles to the left and right of the menu column, larger in front.
const Ball BALLS[] = {
    {{-3.0f, 0.62f, 1.6f}, 0.62f, 0, 0.3f},   {{-1.9f, 0.5f, 3.6f}, 0.5f, 2, -0.4f},
    {{-4.1f, 0.55f, 4.6f}, 0.55f, 5, 0.2f},   {{-1.1f, 0.4f, 7.2f}, 0.4f, 3, 0.5f},
    {{3.05f, 0.6f, 1.9f}, 0.6f, 6, -0.2f},    {{2.0f, 0.46f, 4.2f}, 0.46f, 4, 0.35f},
    {{4.2f, 0.55f, 5.6f}, 0.55f, 1, -0.3f},   {{1.0f, 0.38f, 8.0f}, 0.38f, 7, 0.1f},
    {{0.0f, 0.34f, 10.5f}, 0.34f, 8, 0.0f},   {{-2.7f, 0.36f, 9.5f}, 0.36f, 9, 0.2f},
};
const int BALL_COUNT = int(sizeof BALLS / sizeof BALLS[0]);

const V3 LIGHT = norm({-0.55f, 0.75f, -0.35f});
const Rgb HORIZON = rgb8(120, 84, 150), ZENITH = rgb8(10, 12, 36);

Rgb sky(V3 d)
{
    float up = std::max(0.0f, d.y);
    Rgb c = mix(HORIZON, ZENITH, std::pow(up, 0.45f));
    // A warm glow where the sun has just set.
    float glow = std::max(0.0f, dot(norm({0.2f, 0.0f, 1.0f}), norm({d.x, d.y * 2.5f, d.z})));
    c = c + rgb8(120, 60, 40) * std::pow(glow, 12.0f);
    return c;
}

bool hit_ball(V3 o, V3 d, float& t, int& which)
{
    bool any = false;
    for (int i = 0; i < BALL_COUNT; i++) {
        V3 oc = o - BALLS[i].c;
        float b = dot(oc, d), c = dot(oc, oc) - BALLS[i].r * BALLS[i].r;
        float disc = b * b - c;
        if (disc < 0)
            continue;
        float s = -b - std::sqrt(disc);
        if (s > 1e-3f && s < t) {
            t = s;
            which = i;
            any = true;
        }
    }
    return any;
}

// Soft shadow of the marbles on the floor and the darkening where they touch it.
float floor_light(V3 p)
{
    float lit = 1;
    for (int i = 0; i < BALL_COUNT; i++) {
        V3 oc = BALLS[i].c - p;
        float along = dot(oc, LIGHT);
        if (along > 0) {
            float miss = std::sqrt(std::max(0.0f, dot(oc, oc) - along * along));
            lit *= 0.35f + 0.65f * smooth(BALLS[i].r * 0.6f, BALLS[i].r * 1.25f + along * 0.08f, miss);
        }
        float d = std::sqrt(dot(oc, oc));
        lit *= 1 - 0.55f * std::pow(BALLS[i].r / d, 3.0f);
    }
    return lit;
}

Rgb floor_colour(V3 p)
{
    float fx = p.x / 1.4f, fz = p.z / 1.4f;
    int ix = int(std::floor(fx)), iz = int(std::floor(fz));
    float gx = fx - ix, gz = fz - iz;
    Rgb tile = ((ix + iz) & 1) ? rgb8(46, 50, 88) : rgb8(34, 38, 70);
    tile = tile * (0.92f + 0.16f * hashf(ix, iz, 201));
    float grout = std::min(std::min(gx, 1 - gx), std::min(gz, 1 - gz));
    float line = smooth(0.03f, 0.012f, grout);
    return mix(tile, rgb8(18, 18, 34), line * 0.8f);
}

Rgb shade_ball(int i, V3 p, V3 d)
{
    const Ball& b = BALLS[i];
    V3 n = (p - b.c) * (1.0f / b.r);
    Rgb base = marble_colour(b.colour);
    float diffuse = std::max(0.0f, dot(n, LIGHT));
    Rgb c = base * (0.28f + 0.72f * diffuse);
    float through = std::max(0.0f, -dot(n, LIGHT));
    c = c + (base * 0.6f + Rgb{0.08f, 0.08f, 0.08f}) * (std::pow(through, 1.5f) * 0.8f);
    // The mark, facing the camera with a little turn.
    V3 view = norm(V3{0, 0.3f, -1});
    float cs = std::cos(b.spin), sn = std::sin(b.spin);
    V3 front{view.x * cs - view.z * sn, view.y, view.x * sn + view.z * cs};
    V3 right = norm(cross(V3{0, 1, 0}, front)), up = cross(front, right);
    float facing = dot(n, front);
    if (facing > 0.3f) {
        float u = dot(n, right) / 0.34f, v = -dot(n, up) / 0.34f;
        float md = mark_distance(b.colour, u, v);
        float cover = clamp01(0.5f - md * 3.0f) * smooth(0.3f, 0.5f, facing);
        c = mix(c, mark_colour(b.colour) * (0.5f + 0.5f * diffuse), cover);
    }
    // Glass reflects the sky and the floor, more so at the rim.
    V3 r = reflect(d, n);
    float fres = 0.08f + 0.55f * std::pow(1 - std::max(0.0f, -dot(d, n)), 3.0f);
    Rgb env = r.y > 0 ? sky(r) : floor_colour(p + r * (-p.y / r.y)) * 0.7f;
    c = mix(c, env, fres);
    V3 h = norm(LIGHT - d);
    float shine = std::pow(std::max(0.0f, dot(n, h)), 120.0f) * 1.4f + std::pow(std::max(0.0f, dot(n, h)), 12.0f) * 0.12f;
    return c + Rgb{1, 0.97f, 0.9f} * shine;
}

Rgb trace(V3 o, V3 d)
{
    float t = 1e9f;
    int which = -1;
    bool ball = hit_ball(o, d, t, which);
    float tf = d.y < 0 ? -o.y / d.y : 1e9f;
    if (ball && t < tf)
        return shade_ball(which, o + d * t, d);
    if (tf < 1e8f) {
        V3 p = o + d * tf;
        Rgb c = floor_colour(p) * (0.45f + 0.55f * floor_light(p));
        // A polished floor: the marbles and the sky mirrored in it.
        V3 r{d.x, -d.y, d.z};
        float rt = 1e9f;
        int rw = -1;
        Rgb mirror = hit_ball(p, r, rt, rw) ? shade_ball(rw, p + r * rt, r) : sky(r);
        float fres = 0.12f + 0.5f * std::pow(1 + d.y, 6.0f);
        c = mix(c, mirror, fres);
        // Far tiles fade into the dusk.
        float fog = 1 - std::exp(-tf * 0.035f);
        return mix(c, HORIZON * 0.8f, fog);
    }
    return sky(d);
}

}  // namespace

Image make_title()
{
    const V3 eye{0, 1.7f, -6.5f};
    const V3 fwd = norm(V3{0, -0.08f, 1});
    const V3 right = norm(cross(V3{0, 1, 0}, fwd)), up = cross(fwd, right);
    const float half = std::tan(24 * 3.14159265f / 180);
    Image img = img_render(640, 480, 2, [&](float x, float y, Rgb& c) {
        float sx = (x - 320) / 240 * half, sy = (240 - y) / 240 * half;
        V3 d = norm(fwd + right * sx + up * sy);
        c = trace(eye, d);
        // Stars in the upper sky.
        int ix = int(x), iy = int(y);
        float h = hashf(ix, iy, 211);
        if (y < 190 && d.y > 0.02f && h > 0.9965f)
            c = c + Rgb{0.9f, 0.9f, 1} * ((h - 0.9965f) / 0.0035f * 0.7f * smooth(190, 80, y));
        // The lower middle holds the menu: a dark glass panel calms it. It ends well
        // above the bottom rows, which carry the credits across the whole width.
        float panel = sd_box(x - 320, y - 378, 138, 80, 14);
        float inside = smooth(2.0f, -2.0f, panel);
        c = mix(c, c * 0.35f + rgb8(8, 10, 24) * 0.4f, inside * 0.85f);
        float rim = smooth(1.6f, 0.0f, std::fabs(panel)) * (0.5f + 0.5f * smooth(470, 290, y));
        c = c + rgb8(150, 140, 200) * (rim * 0.35f);
        // Vignette and a darker bottom edge for the credits line.
        float vx = (x - 320) / 320, vy = (y - 240) / 240;
        c = c * (1 - 0.35f * std::pow(std::min(1.0f, vx * vx * 0.6f + vy * vy * 0.5f), 1.5f));
        c = c * (1 - 0.5f * smooth(462, 480, y));
        return 1.0f;
    });
    return img;
}

namespace {

// Distance from a pixel to the nearest pixel on the other side of the mask's edge,
// searched within radius pixels.
std::vector<float> edge_distance(const std::vector<float>& mask, int w, int h, bool inside, int radius)
{
    std::vector<float> out(mask.size(), float(radius));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            bool in = mask[size_t(y) * w + x] >= 0.5f;
            if (in != inside)
                continue;
            float best = float(radius);
            for (int dy = -radius; dy <= radius; dy++)
                for (int dx = -radius; dx <= radius; dx++) {
                    int px = x + dx, py = y + dy;
                    bool other = (px < 0 || py < 0 || px >= w || py >= h) ? false : mask[size_t(py) * w + px] >= 0.5f;
                    if (other == in)
                        continue;
                    best = std::min(best, std::sqrt(float(dx * dx + dy * dy)));
                }
            out[size_t(y) * w + x] = best;
        }
    return out;
}

}  // namespace

Image make_logo(const Face& bold)
{
    // The i gets a marble for its dot: the word is set with a dotless i (U+0131).
    const int margin = 10;
    int pell = bold.text_width("Pell");
    GlyphMask stem = bold.glyph(0x131);
    GlyphMask ex = bold.glyph('x');
    int width = pell + stem.advance + ex.advance + 2 * margin;
    int asc = bold.glyph('P').top, top = asc + 26;  // room above for the marble
    int height = top + 8 + margin;
    int baseline = top;
    std::vector<float> mask(size_t(width) * height, 0);
    text_mask(bold, "Pell", mask, width, height, margin, baseline);
    int pen = margin + pell;
    for (int y = 0; y < stem.h; y++)
        for (int x = 0; x < stem.w; x++) {
            int px = pen + stem.left + x, py = baseline - stem.top + y;
            if (px >= 0 && py >= 0 && px < width && py < height)
                mask[size_t(py) * width + px] = std::max(mask[size_t(py) * width + px], stem.at(x, y));
        }
    text_mask(bold, "x", mask, width, height, pen + stem.advance, baseline);

    std::vector<float> din = edge_distance(mask, width, height, true, 6);
    std::vector<float> dout = edge_distance(mask, width, height, false, 5);
    auto height_at = [&](int x, int y) {
        x = std::max(0, std::min(width - 1, x));
        y = std::max(0, std::min(height - 1, y));
        return smooth(0, 5, din[size_t(y) * width + x]);
    };
    int cap = baseline - asc;
    float ball_x = pen + stem.left + stem.w / 2.0f, ball_r = stem.w * 0.95f;
    float ball_y = baseline - bold.glyph('i').top + ball_r * 0.55f;
    Image img(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            float m = mask[size_t(y) * width + x];
            float out = dout[size_t(y) * width + x];
            Rgb c;
            if (m >= 0.5f) {
                float gx = height_at(x + 1, y) - height_at(x - 1, y), gy = height_at(x, y + 1) - height_at(x, y - 1);
                float light = clamp01(0.62f + (-gx - gy) * 0.9f);
                float t = clamp01(float(y - cap) / float(baseline - cap));
                Rgb gold = mix(rgb8(255, 244, 160), rgb8(236, 120, 20), t);
                c = gold * (0.55f + 0.75f * light);
                // A glossy band across the upper half of the letters.
                if (t < 0.45f)
                    c = mix(c, Rgb{1, 1, 0.92f}, 0.28f * smooth(0.45f, 0.3f, t));
                c = mix(c, rgb8(60, 24, 8), smooth(0.9f, 0.5f, m) * 0.6f);
            } else if (out <= 3.2f) {
                // Dark outline, a little lighter at its outer edge.
                c = mix(rgb8(18, 12, 34), rgb8(60, 44, 96), smooth(2.0f, 3.2f, out));
            } else {
                continue;
            }
            img.at(x, y) = Px{{clamp01(c.r), clamp01(c.g), clamp01(c.b)}, 1};
        }
    // The marble on the i, with a dark ring so it sits in the outline.
    Image ball = img_render(width, height, 4, [&](float x, float y, Rgb& c) {
        float d = std::sqrt((x - ball_x) * (x - ball_x) + (y - ball_y) * (y - ball_y));
        if (d < ball_r)
            return marble_sample(x, y, ball_x, ball_y, ball_r, 0, 0.0f, 0.0001f, c);
        if (d < ball_r + 3) {
            c = rgb8(18, 12, 34);
            return 1.0f;
        }
        return 0.0f;
    });
    img_key_sprite(ball, rgb8(18, 12, 34), 0.3f);
    img_paste(img, ball, 0, 0);
    return img;
}

Image make_icon()
{
    Image img = img_render(32, 32, 4, [](float x, float y, Rgb& c) {
        return marble_sample(x, y, 16, 16, 15.2f, 5, 0, 0.34f, c);
    });
    img_key_sprite(img, marble_colour(5) * 0.2f, 0.45f);
    // White is the icon's see-through colour: keep the highlight just below it.
    for (Px& p : img.px) {
        if (p.a == 0) {
            p = Px{{1, 1, 1}, 1};
            continue;
        }
        p.c = {std::min(p.c.r, 0.98f), std::min(p.c.g, 0.98f), std::min(p.c.b, 0.98f)};
    }
    return img;
}
