// The looks of the graphics sets: stone (a castle floor), metal (a machine deck) and
// garden (paving among lawns and hedges).
#include <cmath>

#include "tileset.h"

namespace {

// A raised square block filling the cell, its edges bevelled.
float block_d(float x, float y, float inset, float round)
{
    return sd_box(x - 16, y - 16, 16 - inset, 16 - inset, round);
}

// Grain of a surface: 1 on average.
float grain(float x, float y, float scale, int seed, float amount)
{
    return 1 + amount * (fbm(x * scale, y * scale, 0, 4, seed) - 0.5f) * 2;
}

// Dark cracks along the borders of Voronoi cells; strength 0 none .. 1 deep.
float cracks(float x, float y, float scale, int seed, float width)
{
    float second;
    float first = voronoi(x * scale, y * scale, 0, seed, nullptr, &second);
    return smooth(width, width * 0.3f, (second - first) / scale);
}

// Breaking blocks share one recipe: their material, more cracks with every hit taken and
// pieces missing at the end. state 2 is whole, 0 about to break.
template <typename M>
Image crumble_of(int state, int seed, M material)
{
    Image img = img_render(32, 32, 4, [&](float x, float y, Rgb& c) {
        float dist = block_d(x, y, 1.0f, 3.0f);
        // Pieces broken off the edge in the last state.
        if (state == 0) {
            int id;
            float second;
            voronoi(x * 0.16f, y * 0.16f, 0, seed + 5, &id, &second);
            float edge = -dist;
            if (edge < 7 && id % 3 == 0)
                return 0.0f;
        }
        if (dist > 0.5f)
            return 0.0f;
        float light = bevel_light([&](float px, float py) { return block_d(px, py, 1.0f, 3.0f); }, x, y, 3.0f, 1.4f);
        c = material(x, y) * light;
        float crack = 0;
        if (state <= 1)
            crack = cracks(x, y, 0.1f, seed, 1.5f) * smooth(0.62f, 0.5f, hashf(int(x / 11), int(y / 11), seed));
        if (state == 0)
            crack = std::fmax(cracks(x, y, 0.1f, seed, 1.4f), cracks(x + 3, y + 5, 0.2f, seed + 3, 1.2f));
        c = mix(c, c * 0.2f, crack);
        c = c * (0.8f + 0.1f * state);  // worn blocks look darker
        c = mix(c, c * 0.35f, smooth(-1.2f, 0.5f, dist));
        return fill_of(dist, 0.45f);
    });
    img_key_sprite(img, rgb8(24, 18, 14), 0.4f);
    return img;
}

// ---- stone -------------------------------------------------------------------------

Image stone_background()
{
    return img_render(64, 64, 2, [](float x, float y, Rgb& c) {
        int id;
        float second;
        float first = voronoi(x / 16, y / 16, 4, 51, &id, &second);
        float joint = smooth(0.08f, 0.02f, second - first);
        float tone = 0.8f + 0.4f * ((id % 97) / 97.0f);
        Rgb rock = rgb8(58, 50, 46) * tone * (0.85f + 0.3f * fbm(x / 8, y / 8, 8, 3, 52));
        c = mix(rock, rgb8(22, 18, 18), joint);
        return 1.0f;
    });
}

Image stone_floor()
{
    return img_render(32, 32, 4, [](float x, float y, Rgb& c) {
        float light = bevel_light([](float px, float py) { return block_d(px, py, 0.5f, 1.5f); }, x, y, 2.0f, 0.8f);
        Rgb sand = rgb8(190, 166, 124) * grain(x, y, 0.35f, 61, 0.12f);
        // Fine dark and light grains in the sandstone.
        float h = hashf(int(x * 2), int(y * 2), 62);
        if (h > 0.97f)
            sand = sand * 0.8f;
        else if (h < 0.03f)
            sand = sand * 1.1f;
        c = sand * light;
        c = mix(c, rgb8(96, 80, 60), smooth(-0.8f, 0.4f, block_d(x, y, 0.5f, 1.5f)));
        return 1.0f;
    });
}

Image stone_wall(int look)
{
    return img_render(32, 32, 4, [look](float x, float y, Rgb& c) {
        Rgb granite = rgb8(118, 122, 134) * grain(x, y, 0.45f, 71 + look, 0.14f);
        if (look == 1) {  // a raised face: a cushion standing out of the block
            float light = bevel_light([](float px, float py) { return block_d(px, py, 0.5f, 2.5f); }, x, y, 3.5f, 1.0f);
            auto boss_d = [](float px, float py) { return sd_box(px - 16, py - 16, 10.0f, 10.0f, 3.0f); };
            float boss = boss_d(x, y);
            c = granite * light;
            if (boss < 1.5f)
                c = mix(c, granite * (bevel_light(boss_d, x, y, 3.0f, 0.8f) * 1.04f), smooth(1.5f, -0.5f, boss));
        } else {
            float light = bevel_light([](float px, float py) { return block_d(px, py, 0.5f, 2.5f); }, x, y, 3.5f, 1.0f);
            c = granite * light;
            if (look == 2) {  // a dressed face: a sunken panel chiselled into the block
                auto panel_d = [](float px, float py) { return -sd_box(px - 16, py - 16, 9.5f, 9.5f, 1.0f); };
                float inner = sd_box(x - 16, y - 16, 9.5f, 9.5f, 1.0f);
                if (inner < 1.5f) {
                    float pl = bevel_light(panel_d, x, y, 2.0f, 1.0f);
                    c = mix(c, granite * pl * 0.88f, smooth(1.5f, -0.5f, inner));
                }
            }
        }
        c = mix(c, rgb8(36, 36, 44), smooth(-0.8f, 0.4f, block_d(x, y, 0.5f, 2.5f)));
        return 1.0f;
    });
}

Image stone_crumble(int state)
{
    return crumble_of(state, 81, [](float x, float y) {
        // Small clay bricks in courses of 7 pixels, every other course shifted.
        float row = std::floor((y - 1) / 7.5f);
        float bx = std::fmod(x + (std::fmod(row, 2.0f) != 0 ? 5.0f : 0.0f) + 40, 10.0f), by = std::fmod(y - 1 + 30, 7.5f);
        float brick = sd_box(bx - 5, by - 3.75f, 4.4f, 3.1f, 0.8f);
        Rgb clay = rgb8(178, 92, 58) * grain(x, y, 0.4f, 82, 0.12f) * (0.9f + 0.2f * hashf(int((x + 5 * row) / 10), int(row), 83));
        clay = clay * (1 + 0.18f * smooth(0.0f, -1.5f, brick) * clamp01(0.5f - (bx - 5 + by - 3.75f) * 0.2f));
        return mix(clay, rgb8(120, 104, 90), smooth(-0.4f, 0.5f, brick));
    });
}

// ---- metal -------------------------------------------------------------------------

Image metal_background()
{
    return img_render(32, 32, 4, [](float x, float y, Rgb& c) {
        // Perforated deck plate: a hole every 8 pixels, every other row shifted.
        float row = std::floor(y / 8);
        float hx = std::fmod(x + (std::fmod(row, 2.0f) ? 4 : 0), 8.0f) - 4, hy = std::fmod(y, 8.0f) - 4;
        float hole = sd_circle(hx, hy, 1.9f);
        Rgb plate = rgb8(30, 36, 50);
        float rim = smooth(1.2f, 0.0f, hole) * clamp01(0.5f + (hx + hy) * 0.2f);
        c = mix(plate, rgb8(70, 82, 104), rim * 0.6f);
        c = mix(c, rgb8(10, 12, 20), fill_of(hole, 0.5f));
        return 1.0f;
    });
}

float rivets(float x, float y, float inset, float& light)
{
    float best = 1e9f;
    const float at[2] = {inset, 32 - inset};
    for (float rx : at)
        for (float ry : at) {
            float d = sd_circle(x - rx, y - ry, 1.6f);
            if (d < best) {
                best = d;
                light = clamp01(0.55f - ((x - rx) + (y - ry)) * 0.3f);
            }
        }
    return best;
}

Image metal_floor()
{
    return img_render(32, 32, 4, [](float x, float y, Rgb& c) {
        float light = bevel_light([](float px, float py) { return block_d(px, py, 0.5f, 1.0f); }, x, y, 1.8f, 1.0f);
        float brush = fbm(x * 0.06f, y * 1.4f, 0, 3, 101);
        c = rgb8(158, 166, 178) * (0.92f + 0.16f * brush) * light;
        float rl;
        float rv = rivets(x, y, 4.5f, rl);
        c = mix(c, mix(rgb8(90, 96, 108), rgb8(226, 232, 240), rl), fill_of(rv, 0.4f));
        c = mix(c, rgb8(70, 74, 84), smooth(-0.8f, 0.4f, block_d(x, y, 0.5f, 1.0f)));
        return 1.0f;
    });
}

Image metal_wall(int look)
{
    return img_render(32, 32, 4, [look](float x, float y, Rgb& c) {
        float light = bevel_light([](float px, float py) { return block_d(px, py, 0.5f, 2.0f); }, x, y, 3.0f, 1.2f);
        Rgb steel = rgb8(72, 82, 100) * (0.92f + 0.16f * fbm(x * 0.06f, y * 1.2f, 0, 3, 111));
        c = steel * light;
        if (look == 1) {  // a vent: four dark slots with lit lower lips
            float sy = std::fmod(y - 7, 5.0f);
            if (x > 7 && x < 25 && y > 7 && y < 26) {
                float slot = sd_box(x - 16, sy - 1.5f, 8.0f, 1.3f, 1.0f);
                c = mix(c, rgb8(14, 16, 24), fill_of(slot, 0.4f));
                c = mix(c, rgb8(130, 142, 164), smooth(0.8f, 0.0f, std::fabs(slot)) * (sy > 2.2f ? 0.6f : 0.0f));
            }
        } else if (look == 2) {  // a braced panel: a raised X across a sunken plate
            float inner = sd_box(x - 16, y - 16, 11.0f, 11.0f, 1.0f);
            auto brace_d = [](float px, float py) {
                float u = px - 16, v = py - 16;
                return std::fmin(std::fabs(u - v), std::fabs(u + v)) * 0.7071f - 2.2f;
            };
            if (inner < 0) {
                float brace = brace_d(x, y);
                Rgb sunk = rgb8(44, 52, 66) * (0.9f + 0.2f * fbm(x * 0.3f, y * 0.3f, 0, 3, 112));
                float bl = bevel_light(brace_d, x, y, 1.6f, 1.2f);
                c = mix(sunk, steel * bl * 1.1f, fill_of(brace, 0.5f));
            }
            float lip = smooth(1.2f, 0.0f, std::fabs(inner));
            float lit = (x + y < 32) ? 0.45f : 1.0f;  // the plate's edge is shadowed at the top-left
            c = mix(c, rgb8(20, 22, 30) * (2 - lit), lip * 0.8f);
        }
        float rl;
        float rv = rivets(x, y, 3.5f, rl);
        c = mix(c, mix(rgb8(40, 46, 58), rgb8(180, 190, 210), rl), fill_of(rv, 0.4f));
        c = mix(c, rgb8(20, 24, 32), smooth(-0.8f, 0.4f, block_d(x, y, 0.5f, 2.0f)));
        return 1.0f;
    });
}

Image metal_crumble(int state)
{
    return crumble_of(state, 121, [](float x, float y) {
        // Rusting sheet: orange-brown with darker blotches.
        float rust = fbm(x * 0.2f, y * 0.2f, 0, 4, 122);
        return mix(rgb8(150, 88, 48), rgb8(98, 52, 30), smooth(0.4f, 0.7f, rust)) * grain(x, y, 0.8f, 123, 0.1f);
    });
}

// ---- garden ------------------------------------------------------------------------

Rgb lawn(float x, float y, int period)
{
    // Blades: thin streaks, mostly upright, in shades of green.
    float blades = fbm(x * 0.9f, y * 0.22f, period, 3, 131);
    float patch = fbm(x / 16, y / 16, period / 16, 2, 132);
    Rgb g = mix(rgb8(34, 84, 30), rgb8(72, 132, 48), blades);
    return g * (0.8f + 0.35f * patch);
}

Image garden_background()
{
    return img_render(64, 64, 2, [](float x, float y, Rgb& c) {
        // A garden pond: deep water with slow ripples catching the light. Every term
        // repeats after 64 pixels so that the tiles meet without a seam.
        const float k = 2 * 3.14159265f / 64;
        float w = fbm(x / 16, y / 16, 4, 4, 133);
        float ripple = std::sin(3 * k * x + k * y + w * 12.0f);
        float depth = fbm(x / 32, y / 32, 2, 2, 134);
        c = mix(rgb8(14, 44, 60), rgb8(26, 72, 88), depth);
        c = c + rgb8(60, 110, 120) * (smooth(0.75f, 0.98f, ripple) * 0.45f);
        // Now and then a lily pad, a wedge cut out of it.
        int id;
        const float cell = 64.0f / 3;
        float px = x / cell, py = y / cell;
        float pad = voronoi(px, py, 3, 135, &id, nullptr) * cell;
        if (id % 3 == 0) {
            // The pad's centre is the nearest cell point: find the wedge by its angle.
            float best = 1e9f, cx = 0, cy = 0;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    int gx = int(std::floor(px)) + dx, gy = int(std::floor(py)) + dy;
                    int wx = ((gx % 3) + 3) % 3, wy = ((gy % 3) + 3) % 3;
                    float qx = gx + 0.15f + 0.7f * hashf(wx, wy, 135), qy = gy + 0.15f + 0.7f * hashf(wx, wy, 142);
                    float d = (px - qx) * (px - qx) + (py - qy) * (py - qy);
                    if (d < best) {
                        best = d;
                        cx = qx;
                        cy = qy;
                    }
                }
            float ang = std::atan2(py - cy, px - cx);
            float wedge = std::fabs(std::remainder(ang - (id % 7), 6.2831853f));
            float d = pad - 6.5f;
            Rgb leaf = rgb8(58, 120, 48) * (0.85f + 0.3f * fbm(x / 4, y / 4, 16, 2, 136));
            leaf = mix(leaf, rgb8(30, 70, 30), smooth(-2.0f, 0.0f, d));
            if (wedge > 0.35f)
                c = mix(c, leaf, fill_of(d, 0.6f));
        }
        return 1.0f;
    });
}

Image garden_floor()
{
    return img_render(32, 32, 4, [](float x, float y, Rgb& c) {
        // A paving slab with rounded corners; grass shows in the corners.
        auto slab = [](float px, float py) { return block_d(px, py, 1.0f, 5.0f); };
        float d = slab(x, y);
        float light = bevel_light(slab, x, y, 2.2f, 0.9f);
        Rgb stone = rgb8(214, 204, 176) * grain(x, y, 0.3f, 141, 0.1f) * light;
        Rgb grass = lawn(x * 1.0f, y * 1.0f, 0) * 0.9f;
        c = mix(stone, grass, smooth(-0.4f, 0.6f, d));
        c = mix(c, rgb8(60, 70, 40), smooth(1.5f, 0.0f, std::fabs(d)) * 0.5f);
        return 1.0f;
    });
}

Image garden_wall(int look)
{
    // Leaf size and seed per look: one hedge, clipped three ways.
    static const float leaf_size[3] = {3.2f, 2.6f, 3.9f};
    return img_render(32, 32, 4, [look](float x, float y, Rgb& c) {
        // A hedge: a rounded block of leaves, lit from the top-left.
        auto shape = [](float px, float py) { return block_d(px, py, 0.5f, 7.0f); };
        float d = shape(x, y);
        float light = bevel_light(shape, x, y, 6.0f, 1.0f);
        int id;
        float second;
        float size = leaf_size[look];
        float first = voronoi(x / size, y / size, 0, 151 + 7 * look, &id, &second);
        float leaf = smooth(0.0f, 0.35f, second - first);
        float tone = 0.75f + 0.5f * ((id % 53) / 53.0f);
        Rgb leaves = rgb8(40, 104, 38) * (tone * (0.55f + 0.45f * leaf));
        c = leaves * light;
        Rgb under = rgb8(24, 52, 22);
        c = mix(c, under, smooth(-1.0f, 0.5f, d));
        if (d > 0.5f)
            c = lawn(x, y, 0) * 0.6f;
        return 1.0f;
    });
}

Image garden_crumble(int state)
{
    return crumble_of(state, 161, [](float x, float y) {
        // A wooden crate: planks across with darker gaps and grain.
        float plank = std::fmod(y, 8.0f);
        float grain_ = fbm(x * 0.12f, y * 1.1f, 0, 3, 162);
        Rgb wood = mix(rgb8(170, 120, 62), rgb8(126, 84, 40), grain_);
        if (plank < 0.9f)
            wood = wood * 0.55f;
        float tone = 0.9f + 0.2f * hashf(0, int(y / 8), 163);
        return wood * tone;
    });
}

}  // namespace

const std::vector<SetStyle>& set_styles()
{
    static const std::vector<SetStyle> styles = {
        {"garden", garden_background, garden_floor, garden_wall, garden_crumble,
         {rgb8(214, 70, 36), rgb8(255, 214, 150), rgb8(60, 18, 8)},
         {2, rgb8(160, 110, 60), rgb8(112, 74, 38)},
         {rgb8(170, 164, 150), 1.0f}},
        {"metal", metal_background, metal_floor, metal_wall, metal_crumble,
         {rgb8(30, 190, 230), rgb8(210, 255, 255), rgb8(6, 30, 48)},
         {1, rgb8(240, 192, 30), rgb8(40, 38, 34)},
         {rgb8(130, 140, 158), 0.0f}},
        {"stone", stone_background, stone_floor, stone_wall, stone_crumble,
         {rgb8(222, 172, 52), rgb8(255, 244, 190), rgb8(54, 34, 8)},
         {0, rgb8(112, 114, 124), rgb8(80, 82, 90)},
         {rgb8(120, 118, 124), 1.0f}},
    };
    return styles;
}
