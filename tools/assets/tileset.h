// Graphics sets: the tiles of the board, made from a look per set.
#pragma once

#include <string>
#include <vector>

#include "raster.h"

// How bright a raised shape is at (x, y): 1 on its flat top, more on edges that face the
// lamp (up and left), less on the others. d(x, y) is the shape's signed distance.
template <typename D>
float bevel_light(D d, float x, float y, float bevel, float steep = 1.0f)
{
    auto h = [&](float px, float py) { return smooth(0, bevel, -d(px, py)); };
    float gx = (h(x + 0.5f, y) - h(x - 0.5f, y)) * steep * bevel;
    float gy = (h(x, y + 0.5f) - h(x, y - 0.5f)) * steep * bevel;
    // Normal (-gx, -gy, 1) against a lamp at (-1, -1, 1.4).
    float nl = (gx + gy + 1.4f) / std::sqrt(gx * gx + gy * gy + 1) / std::sqrt(3.96f);
    return nl / (1.4f / std::sqrt(3.96f));
}

// Colours of the parts every set shares in shape.
struct ArrowLook {
    Rgb fill, glow, edge;
};
struct RailLook {
    int kind;     // 0 stone kerb, 1 hazard bar, 2 wooden fence
    Rgb a, b;     // main colour and second colour (stripes, posts)
};
struct PadLook {
    Rgb ring;     // the rim round a teleport
    float rough;  // 0 smooth metal .. 1 rough stone
};

// One graphics set: its name and the pictures that make its own character.
struct SetStyle {
    const char* name;
    Image (*background)();
    Image (*floor)();
    Image (*wall)(int look);      // 32 x 32, look 0..2
    Image (*crumble)(int state);  // 32 x 32 sprite, state 0 (one hit left) .. 2 (three)
    ArrowLook arrow;
    RailLook rail;
    PadLook pad;
};

const std::vector<SetStyle>& set_styles();

// Writes every file of a set into gfx/<name>/ of the data folder.
bool tileset_write(const std::string& data_dir, const SetStyle& style);
