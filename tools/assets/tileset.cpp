// Graphics sets: the parts every set has in the same shape (arrows, barriers,
// teleports) in the set's colours, and the files of a set.
#include "tileset.h"

#include <cmath>
#include <filesystem>

namespace {

const float PI = 3.14159265f;

// The arrow pointing along +u, centred on the cell; u, v are cell coordinates turned.
float arrow_distance(float u, float v)
{
    float shaft = sd_box(u + 5.0f, v, 6.5f, 3.4f, 0.8f);
    static const float head[] = {-0.5f, -9.5f, 12.0f, 0.0f, -0.5f, 9.5f};
    return std::fmin(shaft, sd_polygon(u, v, head, 3));
}

// dir 0 right, 1 left, 2 up, 3 down: the cell point seen in the arrow's own frame.
void to_arrow(int dir, float x, float y, float& u, float& v)
{
    float dx = x - 16, dy = y - 16;
    switch (dir) {
    case 0: u = dx; v = dy; break;
    case 1: u = -dx; v = -dy; break;
    case 2: u = -dy; v = dx; break;
    default: u = dy; v = -dx; break;
    }
}

Image arrow_frame(const ArrowLook& look, int dir, int frame)
{
    Image img = img_render(32, 32, 4, [&](float x, float y, Rgb& c) {
        float u, v;
        to_arrow(dir, x, y, u, v);
        auto d = [&](float px, float py) {
            float pu, pv;
            to_arrow(dir, px, py, pu, pv);
            return arrow_distance(pu, pv);
        };
        float dist = d(x, y);
        if (dist > 1.6f)
            return 0.0f;
        float light = bevel_light(d, x, y, 2.5f, 1.2f);
        // A bright pulse runs from the tail to the point, one step per frame.
        float centre = -12.0f + 8.5f * frame;
        float pulse = std::exp(-((u - centre) * (u - centre)) / 14.0f);
        c = look.fill * light;
        c = mix(c, look.glow, pulse * 0.75f);
        // A dark edge keeps the arrow clear on any floor.
        float edge = smooth(-0.6f, 0.4f, dist);
        c = mix(c, look.edge, edge);
        return fill_of(dist - 1.1f, 0.45f);
    });
    img_key_sprite(img, look.edge, 0.4f);
    return img;
}

Image arrow_strip(const ArrowLook& look, int dir)
{
    bool vertical = dir >= 2;
    Image strip(vertical ? 32 : 128, vertical ? 128 : 32);
    for (int f = 0; f < 4; f++)
        img_paste(strip, arrow_frame(look, dir, f), vertical ? 0 : f * 32, vertical ? f * 32 : 0);
    return strip;
}

// Rails along the top and bottom edge (ud) or the left and right edge (lr): a one-way
// passage is a channel the marble can only leave at its ends.
Image barrier(const RailLook& look, bool lr)
{
    Image img = img_render(32, 32, 4, [&](float x, float y, Rgb& c) {
        // Work in the frame of the top/bottom rails; a left/right barrier is its mirror.
        float px = lr ? y : x, py = lr ? x : y;
        float along = px, across = py < 16 ? py : 32 - py;  // across: 0 at the cell edge
        auto rail_d = [&](float a, float b) {
            float cross_ = b < 16 ? b : 32 - b;
            float rail = sd_box(a - 16, cross_ - 3.8f, 17.0f, 2.9f, 1.0f);
            float post = std::fmin(sd_box(a - 3.0f, cross_ - 3.8f, 3.0f, 3.8f, 1.2f),
                                   sd_box(a - 29.0f, cross_ - 3.8f, 3.0f, 3.8f, 1.2f));
            return std::fmin(rail, post);
        };
        auto dd = [&](float sx, float sy) { return lr ? rail_d(sy, sx) : rail_d(sx, sy); };
        float dist = rail_d(px, py);
        if (dist > 1.5f)
            return 0.0f;
        float light = bevel_light(dd, x, y, 2.0f, 1.6f);
        Rgb base = look.a;
        float post = std::fmin(std::fabs(along - 3.0f), std::fabs(along - 29.0f));
        if (look.kind == 0) {  // stone kerb: grainy, with darker blocks at the ends
            base = (post < 3.0f ? look.b : look.a) * (0.85f + 0.3f * fbm(x * 0.4f, y * 0.4f, 0, 3, 31));
        } else if (look.kind == 1) {  // hazard bar: diagonal stripes
            float s = std::fmod(along + across + 64.0f, 8.0f);
            base = s < 4 ? look.a : look.b;
            if (post < 3.0f)
                base = rgb8(120, 126, 136);
        } else {  // wooden fence: grain along the rail, darker posts
            float grain = fbm(along * 0.15f, across * 1.2f, 0, 3, 37);
            base = (post < 3.0f ? look.b : look.a) * (0.8f + 0.35f * grain);
        }
        c = base * light;
        c = mix(c, rgb8(20, 16, 14), smooth(-0.5f, 0.5f, dist));
        return fill_of(dist - 0.9f, 0.45f);
    });
    img_key_sprite(img, rgb8(20, 16, 14), 0.4f);
    return img;
}

// The four teleport pairs: a colour and a number of spiral arms each, so a pair is told
// apart by its shape as well.
const Rgb PORT_COLOURS[4] = {rgb8(196, 96, 255), rgb8(56, 214, 255), rgb8(255, 150, 36), rgb8(110, 240, 90)};
const int PORT_ARMS[4] = {2, 3, 4, 5};

Image teleport_frame(const PadLook& pad, int which, int frame)
{
    Rgb glow = PORT_COLOURS[which];
    int arms = PORT_ARMS[which];
    Image img = img_render(32, 32, 4, [&](float x, float y, Rgb& c) {
        float dx = x - 16, dy = y - 16;
        float r = std::sqrt(dx * dx + dy * dy);
        if (r > 15.2f)
            return 0.0f;
        auto ring_d = [&](float px, float py) {
            float ex = px - 16, ey = py - 16;
            return std::fabs(std::sqrt(ex * ex + ey * ey) - 12.6f) - 2.2f;
        };
        float ring = ring_d(x, y);
        if (ring < 0.6f) {
            float light = bevel_light(ring_d, x, y, 1.6f, 1.4f);
            float grain = 1 + pad.rough * 0.35f * (fbm(x * 0.5f, y * 0.5f, 0, 3, 41) - 0.5f);
            c = pad.ring * light * grain;
            // Small lit studs on the rim in the pair's colour: as many as the arms.
            float a = std::atan2(dy, dx) / (2 * PI) * arms + 0.25f;
            float fa = std::fabs(a - std::floor(a) - 0.5f);
            float arc = fa * 2 * PI / arms * r;
            float stud = smooth(1.5f, 0.7f, std::sqrt(arc * arc + (r - 12.6f) * (r - 12.6f)));
            c = mix(c, glow * 1.15f + Rgb{0.2f, 0.2f, 0.2f}, stud);
            c = mix(c, rgb8(16, 14, 22), smooth(0.0f, 0.6f, ring));
            return fill_of(ring, 0.4f);
        }
        // Inside the rim the spiral turns a quarter of the way to the next arm per frame.
        float ang = std::atan2(dy, dx);
        float s = std::sin(arms * (ang - r * 0.22f) - frame * PI / 2);
        float arm = smooth(0.1f, 0.9f, s) * smooth(11.0f, 4.0f, r);
        float core = smooth(5.0f, 0.0f, r);
        Rgb deep = glow * 0.18f + rgb8(10, 8, 20);
        c = mix(deep, glow, arm * 0.9f);
        c = mix(c, mix(glow, Rgb{1, 1, 1}, 0.6f), core);
        return 1.0f;
    });
    img_key_sprite(img, rgb8(16, 14, 22), 0.4f);
    return img;
}

Image side_by_side(const Image* parts, int n)
{
    Image strip(32 * n, 32);
    for (int i = 0; i < n; i++)
        img_paste(strip, parts[i], i * 32, 0);
    return strip;
}

}  // namespace

bool tileset_write(const std::string& data_dir, const SetStyle& style)
{
    std::string dir = data_dir + "/gfx/" + style.name;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return false;
    bool ok = true;
    auto put = [&](const char* file, const Image& img) { ok = write_bmp(dir + "/" + file, img) && ok; };
    put("background.bmp", style.background());
    Image floor = style.floor();
    img_flatten(floor, rgb8(0, 0, 0));
    put("floor.bmp", floor);
    Image walls[3], crumbles[3];
    for (int i = 0; i < 3; i++) {
        walls[i] = style.wall(i);
        img_flatten(walls[i], rgb8(0, 0, 0));
        crumbles[i] = style.crumble(i);
    }
    put("wall.bmp", side_by_side(walls, 3));
    put("wall_crumble.bmp", side_by_side(crumbles, 3));
    put("arrow_r.bmp", arrow_strip(style.arrow, 0));
    put("arrow_l.bmp", arrow_strip(style.arrow, 1));
    put("arrow_u.bmp", arrow_strip(style.arrow, 2));
    put("arrow_d.bmp", arrow_strip(style.arrow, 3));
    put("barrier_lr.bmp", barrier(style.rail, true));
    put("barrier_ud.bmp", barrier(style.rail, false));
    for (int t = 0; t < 4; t++) {
        Image frames[4];
        for (int f = 0; f < 4; f++)
            frames[f] = teleport_frame(style.pad, t, f);
        std::string name = "teleport" + std::to_string(t) + ".bmp";
        put(name.c_str(), side_by_side(frames, 4));
    }
    return ok;
}
