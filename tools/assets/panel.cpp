// The info panel's pictures: a brushed slate panel with sunken boxes where the game
// writes, and the four lights of the level grid.
#include "panel.h"

#include <cmath>

namespace {

// A sunken box: dark inside, shadowed top-left lip and lit bottom-right lip.
struct Well {
    float x0, y0, x1, y1, round;
};

// The panel's boxes, in panel coordinates (the panel starts at screen x 440).
const Well WELLS[] = {
    {10, 15, 190, 80, 5},     // player, score, high score
    {28, 98, 172, 128, 5},    // time or moves
    {31, 141, 169, 279, 6},   // figure preview (the figure's box is 35, 145, 130 x 130)
    {10, 287, 190, 469, 6},   // level-set name, level grid, status line
};

float well_distance(const Well& w, float x, float y)
{
    float cx = (w.x0 + w.x1) / 2, cy = (w.y0 + w.y1) / 2;
    return sd_box(x - cx, y - cy, (w.x1 - w.x0) / 2, (w.y1 - w.y0) / 2, w.round);
}

}  // namespace

Image make_board()
{
    const Rgb top = rgb8(50, 58, 80), bottom = rgb8(30, 34, 52);
    const Rgb inside = rgb8(16, 20, 32);
    return img_render(200, 480, 2, [&](float x, float y, Rgb& c) {
        // Brushed metal: fine horizontal streaks over a slow gradient.
        float streak = fbm(x * 0.02f, y * 0.9f, 0, 3, 11) - 0.5f;
        c = mix(top, bottom, y / 480.0f) * (1 + streak * 0.16f);
        // Light bevel along the panel's outer edge, a dark seam against the board.
        if (x < 4)
            c = mix(rgb8(12, 12, 20), rgb8(96, 108, 140), smooth(0, 4, x) * (x < 1 ? 0 : 1));
        else if (x > 197)
            c = c * 0.7f;
        for (const Well& w : WELLS) {
            float d = well_distance(w, x, y);
            if (d > 3)
                continue;
            // The lip: a step down into the box, lit from the top-left.
            float ex = well_distance(w, x + 0.7f, y) - well_distance(w, x - 0.7f, y);
            float ey = well_distance(w, x, y + 0.7f) - well_distance(w, x, y - 0.7f);
            float lit = -(ex + ey) * 0.5f;  // negative where the lip faces the light
            if (d > 0) {
                float lip = smooth(3, 0, d);
                c = c * (1 - 0.35f * lip * smooth(-0.2f, 0.6f, -lit)) + Rgb{0.3f, 0.33f, 0.4f} * (0.3f * lip * smooth(0.2f, 0.9f, lit));
            } else {
                float depth = smooth(0, -7, d);
                Rgb in = mix(inside, rgb8(22, 28, 46), (y - w.y0) / (w.y1 - w.y0)) * (0.75f + 0.25f * depth) * (1 + streak * 0.1f);
                // Inner shadow under the top and left lips.
                float shade = smooth(-4, 0, d) * smooth(0.0f, -0.8f, lit);
                c = in * (1 - 0.5f * shade) + rgb8(30, 36, 54) * (smooth(-2, 0, d) * smooth(0.2f, 0.9f, lit) * 0.6f);
            }
        }
        // Four screws hold the panel.
        const float sx[4] = {7, 194, 7, 194}, sy[4] = {6, 6, 475, 475};
        for (int i = 0; i < 4; i++) {
            float d = sd_circle(x - sx[i] + 1, y - sy[i], 2.6f);
            if (d < 0.8f) {
                float lit = clamp01(0.5f - (x - sx[i] + y - sy[i]) * 0.25f);
                Rgb head = mix(rgb8(40, 46, 64), rgb8(150, 160, 186), lit);
                float slot = std::fabs((x - sx[i] + 1) - (y - sy[i])) < 0.7f ? 0.55f : 1.0f;
                c = mix(c, head * slot, fill_of(d));
            }
        }
        return 1.0f;
    });
}

Image make_lights()
{
    Image sheet(48, 12);
    for (int i = 0; i < 4; i++) {
        Image l = img_render(12, 12, 4, [&](float x, float y, Rgb& c) {
            float dx = x - 6, dy = y - 6;
            if (i == 3) {
                // The current level: a bright frame round the cell, open in the middle so the
                // light below still shows.
                float d = std::fabs(sd_box(dx, dy, 5.4f, 5.4f, 1.8f)) - 0.7f;
                float corner = std::fmin(std::fabs(dx), std::fabs(dy)) > 2.2f ? 1.0f : 0.0f;
                c = mix(rgb8(120, 220, 255), rgb8(255, 255, 255), corner);
                return fill_of(d, 0.4f);
            }
            float d = i == 2 ? sd_box(dx, dy, 3.0f, 3.0f, 0.8f) : sd_circle(dx, dy, 3.9f);
            float lit = clamp01(0.55f - (dx + dy) * 0.12f);
            float spot = smooth(1.8f, 0.4f, std::sqrt((dx + 1.3f) * (dx + 1.3f) + (dy + 1.3f) * (dy + 1.3f)));
            if (i == 0) {  // solved: a lit green lamp
                c = mix(rgb8(20, 120, 30), rgb8(110, 255, 110), lit) + Rgb{1, 1, 1} * (spot * 0.6f);
            } else if (i == 1) {  // open, not solved: an amber ring, dark in the middle
                float ring = smooth(-2.4f, -1.6f, d);
                c = mix(rgb8(60, 36, 8), mix(rgb8(190, 120, 20), rgb8(255, 200, 80), lit), ring);
            } else {  // chapter closed: a dull grey stud with a bar across
                c = mix(rgb8(46, 48, 58), rgb8(96, 100, 112), lit);
                if (std::fabs(dy) < 0.7f && std::fabs(dx) < 2.2f)
                    c = rgb8(24, 26, 34);
            }
            return fill_of(d, 0.5f);
        });
        img_key_sprite(l, rgb8(10, 12, 18), 0.35f);
        img_paste(sheet, l, i * 12, 0);
    }
    return sheet;
}
