// The marbles: sphere shading, the mark of each colour, rolling and selection frames.
#include "marbles.h"

#include <cmath>

namespace {

const float PI = 3.14159265f;

struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 norm(V3 a) { return a * (1.0f / std::sqrt(dot(a, a))); }

// Rotation about a unit axis (Rodrigues).
V3 rotate(V3 v, V3 axis, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    return v * c + cross(axis, v) * s + axis * (dot(axis, v) * (1 - c));
}

// Chosen to stay apart as seen with protanopia, deuteranopia and tritanopia as well:
// they differ in lightness where a deficiency would merge their hues.
const Rgb COLOURS[MARBLE_COLOURS] = {
    rgb8(210, 0, 27),     // red
    rgb8(240, 147, 42),   // orange
    rgb8(255, 222, 0),    // yellow
    rgb8(69, 168, 94),    // green
    rgb8(9, 224, 255),    // cyan
    rgb8(12, 90, 255),    // blue
    rgb8(133, 36, 172),   // violet
    rgb8(237, 60, 160),   // pink
    rgb8(250, 248, 246),  // white
    rgb8(72, 72, 84),     // charcoal
};

// A pip of the dice-like marks.
float pip(float u, float v, float cu, float cv) { return sd_circle(u - cu, v - cv, 0.3f); }

}  // namespace

float mark_distance(int k, float u, float v)
{
    // Plain shapes that read as no digit and no letter, and stay apart when small: one,
    // two, three and four pips, two triangles, a plus, a bar, a checker and a star. (A bow
    // of two triangles turned into an H on the small marbles of the figure.)
    static const float up[] = {0.0f, -0.8f, 0.82f, 0.62f, -0.82f, 0.62f};
    static const float down[] = {0.0f, 0.8f, -0.82f, -0.62f, 0.82f, -0.62f};
    switch (k) {
    case 0:  // one big pip
        return sd_circle(u, v, 0.52f);
    case 1:  // checker: two squares meeting at a corner, across the way the marble rolls
        return std::fmin(sd_box(u + 0.4f, v - 0.4f, 0.4f, 0.4f, 0.04f), sd_box(u - 0.4f, v + 0.4f, 0.4f, 0.4f, 0.04f));
    case 2:  // triangle pointing down
        return sd_polygon(u, v, down, 3);
    case 3:  // plus
        return std::fmin(sd_box(u, v, 0.85f, 0.27f, 0), sd_box(u, v, 0.27f, 0.85f, 0));
    case 4:  // triangle pointing up
        return sd_polygon(u, v, up, 3);
    case 5:  // a bar lying across, like a minus sign
        return sd_box(u, v, 0.86f, 0.26f, 0.05f);
    case 6:  // three pips stacked like marbles
        return std::fmin(pip(u, v, 0, -0.42f), std::fmin(pip(u, v, -0.48f, 0.42f), pip(u, v, 0.48f, 0.42f)));
    case 7:  // two pips, one above the other: across the bar of the blue marble
        return std::fmin(pip(u, v, 0, -0.48f), pip(u, v, 0, 0.48f));
    case 8: {  // four pips
        float au = std::fabs(u) - 0.47f, av = std::fabs(v) - 0.47f;
        return sd_circle(au, av, 0.28f);
    }
    default: {  // star
        float pts[20];
        for (int i = 0; i < 10; i++) {
            float a = -PI / 2 + i * PI / 5;
            float r = (i & 1) ? 0.42f : 0.98f;
            pts[2 * i] = r * std::cos(a);
            pts[2 * i + 1] = r * std::sin(a) + 0.08f;
        }
        return sd_polygon(u, v, pts, 10);
    }
    }
}

// Marks are light on dark marbles and dark on light ones.
Rgb mark_colour(int k)
{
    Rgb base = COLOURS[k];
    if (luma(base) > 0.55f)
        return base * 0.28f;
    return rgb8(250, 248, 240);
}

Rgb marble_colour(int k) { return COLOURS[k]; }

float marble_sample(float x, float y, float cx, float cy, float r, int k, float turn, float mark, Rgb& out)
{
    float px = (x - cx) / r, py = (y - cy) / r;
    float d2 = px * px + py * py;
    if (d2 >= 1)
        return 0;
    V3 n{px, py, std::sqrt(1 - d2)};
    const V3 light = norm({-0.55f, -0.7f, 0.9f});
    const V3 half = norm(light + V3{0, 0, 1});
    // The front turns towards the lower right as the frames go up: the marble rolls right or down.
    const V3 axis = norm({-1, 1, 0});
    V3 body = rotate(n, axis, -turn * PI / 2);

    Rgb base = COLOURS[k];
    float diffuse = std::fmax(0.0f, dot(n, light));
    Rgb c = base * (0.32f + 0.68f * diffuse);
    // Light passing through the glass gathers on the side away from the lamp.
    float through = std::fmax(0.0f, -(n.x * light.x + n.y * light.y));
    c = c + (base * 0.55f + Rgb{0.1f, 0.1f, 0.1f}) * (std::pow(through, 2.0f) * n.z * 0.9f);
    // Darker rim: the glass is thicker there.
    c = c * (0.55f + 0.45f * std::pow(n.z, 0.45f));

    // Four marks around the rolling circle, so the pattern repeats every quarter turn.
    V3 front{0, 0, 1}, right{1, 0, 0}, down{0, 1, 0};
    for (int q = 0; q < 4; q++) {
        float a = q * PI / 2;
        V3 cq = rotate(front, axis, a);
        float facing = dot(body, cq);
        if (facing < 0.2f)
            continue;
        float u = dot(body, rotate(right, axis, a)) / mark, v = dot(body, rotate(down, axis, a)) / mark;
        float md = mark_distance(k, u, v);
        float cover = clamp01(0.5f - md * r * mark * 1.2f) * smooth(0.2f, 0.45f, facing);
        float lit = r < 8 ? 1.0f : 0.55f + 0.45f * diffuse + 0.25f * std::pow(through, 2.0f);
        Rgb mc = mark_colour(k) * lit;
        c = mix(c, mc, cover);
    }

    // The lamp is a soft window seen in the glass, plus a small hot spot in its middle:
    // an oval lying along the curve of the glass, up and to the left, far enough out to
    // leave the mark in the middle clear.
    float hx = px + 0.47f, hy = py + 0.56f;
    float tang = (hx * 0.78f - hy * 0.63f) / 0.27f, rad = (hx * 0.63f + hy * 0.78f) / 0.12f;
    float win = smooth(1.0f, 0.45f, std::sqrt(tang * tang + rad * rad));
    // On a small marble the window would hide the mark.
    if (r < 8)
        win = 0;
    const V3 spot = norm({-0.47f, -0.56f, 0.68f});
    float shine = std::pow(std::fmax(0.0f, dot(n, spot)), 90.0f);
    float sheen = std::pow(std::fmax(0.0f, dot(n, half)), 8.0f) * 0.16f;
    c = mix(c, Rgb{1, 1, 1}, clamp01(win * 0.72f + shine));
    c = c + Rgb{1, 1, 1} * sheen;
    // A thin bright rim on the far side makes the edge read as glass rather than paint.
    float rim = smooth(0.35f, 0.0f, n.z) * smooth(0.1f, 0.7f, (n.x + n.y) * 0.7071f);
    c = c + (base * 0.6f + Rgb{0.2f, 0.2f, 0.2f}) * (rim * 0.5f);
    out = {clamp01(c.r), clamp01(c.g), clamp01(c.b)};
    return 1;
}

Image make_marbles()
{
    Image sheet(128, 320);
    for (int k = 0; k < MARBLE_COLOURS; k++)
        for (int f = 0; f < 4; f++) {
            Image m = img_render(32, 32, 4, [&](float x, float y, Rgb& c) {
                return marble_sample(x, y, 16, 16, 14.6f, k, f / 4.0f, 0.42f, c);
            });
            img_key_sprite(m, COLOURS[k] * 0.18f, 0.4f);
            img_paste(sheet, m, f * 32, k * 32);
        }
    return sheet;
}

Image make_figure()
{
    Image sheet(12, 120);
    for (int k = 0; k < MARBLE_COLOURS; k++) {
        Image m = img_render(12, 12, 6, [&](float x, float y, Rgb& c) {
            return marble_sample(x, y, 6, 6, 5.8f, k, 0, 0.66f, c);
        });
        img_key_sprite(m, COLOURS[k] * 0.18f, 0.45f);
        img_paste(sheet, m, 0, k * 12);
    }
    return sheet;
}

namespace {

// A thin glowing ring with arcs spinning round it; arcs 0 .. 1 is the share of the
// circle they cover, phase turns them (1 = the distance between two arcs).
float glow_ring(float x, float y, float ring, float phase, int count, float arcs, Rgb tint, Rgb& out)
{
    float dx = x - 20, dy = y - 20;
    float d = std::sqrt(dx * dx + dy * dy);
    float band = std::fabs(d - ring);
    float base = smooth(1.3f, 0.5f, band);
    float a = std::atan2(dy, dx) / (2 * PI) * count - phase;
    float fa = std::fabs(a - std::floor(a) - 0.5f) * 2;  // 0 in an arc's middle, 1 between arcs
    float arc = smooth(arcs, arcs * 0.6f, fa);
    float thick = smooth(2.1f, 1.1f, band) * arc;
    float halo = smooth(3.0f, 1.6f, band) * arc * 0.45f;
    float cover = std::fmax(std::fmax(base * 0.9f, thick), halo);
    Rgb c = mix(tint * 0.62f, tint, thick);
    c = mix(c, Rgb{1, 1, 0.9f}, thick * smooth(0.9f, 0.3f, band) * smooth(arcs * 0.8f, 0.0f, fa));
    out = c;
    return cover;
}

const Rgb GOLD = rgb8(255, 204, 60);

}  // namespace

Image make_frame()
{
    Image sheet(160, 40);
    for (int f = 0; f < 4; f++) {
        Image fr = img_render(40, 40, 4, [&](float x, float y, Rgb& c) {
            return glow_ring(x, y, 17.0f, f / 4.0f, 4, 0.42f, GOLD, c);
        });
        img_key_sprite(fr, rgb8(70, 44, 8), 0.3f);
        img_paste(sheet, fr, f * 40, 0);
    }
    return sheet;
}

Image make_sframe()
{
    Image sheet(160, 40);
    const float rings[4] = {10.0f, 13.5f, 15.8f, 17.0f};
    const float rays[4] = {1.0f, 0.8f, 0.45f, 0.0f};
    for (int f = 0; f < 4; f++) {
        Image fr = img_render(40, 40, 4, [&](float x, float y, Rgb& c) {
            Rgb tint = mix(rgb8(255, 255, 236), GOLD, f / 3.0f);
            float a = glow_ring(x, y, rings[f], 0, 4, 0.42f + 0.58f * (3 - f) / 3.0f, tint, c);
            // Rays shoot out from the marble and fade as the ring settles.
            float dx = x - 20, dy = y - 20, d = std::sqrt(dx * dx + dy * dy);
            float ang = std::atan2(dy, dx) / (2 * PI) * 8 + 0.5f;
            float fa = std::fabs(ang - std::floor(ang) - 0.5f);
            float len0 = rings[f] + 1.5f, len1 = std::fmin(19.5f, rings[f] + 3.0f + 6.0f * rays[f]);
            float ray = rays[f] * smooth(0.1f, 0.03f, fa * (1 + d * 0.03f)) * smooth(len0, len0 + 1, d) *
                        smooth(len1, len1 - 1.5f, d);
            if (ray > a) {
                c = mix(c, rgb8(255, 252, 220), ray);
                a = ray;
            }
            return a;
        });
        img_key_sprite(fr, rgb8(70, 44, 8), 0.3f);
        img_paste(sheet, fr, f * 40, 0);
    }
    return sheet;
}
