// A board to play on in tests: a headless 16-bit screen, a graphics set of plain colours,
// a level made from map rows written as text, and the sounds and cursors it produced.
#pragma once

#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "base/dynlist.h"
#include "leveldata/gfxset.h"
#include "leveldata/levelset.h"
#include "core/globals.h"
#include "graphics/font.h"
#include "profiles/profile.h"

// The cursor the game shows, looked at only where this SDL makes cursors (SDL 2's dummy
// driver under the compatibility library makes none).
#define EXPECT_CURSOR(name) \
    if (!cursors_made) {    \
    } else                  \
        EXPECT_EQ(cursor(), name)

// A level from map rows in the level-file characters (' ' floor, digits marbles, 'a'..'c'
// walls, 'A'..'C' crumbling walls, 'U' 'D' 'L' 'R' one-way, 'u' 'd' 'l' 'r' arrows,
// 'w'..'z' teleports, anything else empty) and figure rows (digits, ' ' for -1).
Level level_from_rows(const std::vector<std::string>& map,
                      const std::vector<std::string>& figure = {"9"}, int limit = 0);

// Colours of the test pictures, as the screen's format maps them.
struct Rgb {
    Uint8 r, g, b;
};
Uint32 colour_of(SDL_Surface* surface, Rgb c);
Uint32 pixel_at(SDL_Surface* surface, int x, int y);
Rgb rgb_at(SDL_Surface* surface, int x, int y);

extern const Rgb FLOOR_RGB;
extern const Rgb WALL_RGB[3];
extern const Rgb CRUMBLE_RGB[3];   // looks 1 and 2 plain; look 0 has a colour per 4 x 4 block
extern const Rgb ARROW_RGB[4][4];  // [u, d, l, r][frame]
extern const Rgb BARRIER_RGB;      // barriers colour only their top-left 8 x 8 corner
extern const Rgb TELEPORT_RGB[4];  // frame 0 of each; later frames differ
extern const Rgb DIGIT_RGB[3];     // the glyphs "1", "2", "3" of the test font
extern const Rgb BACKDROP_RGB;     // what background holds before anything is drawn

Rgb crumble_block_rgb(int bx, int by);  // look 0 at the block of pixel (bx, by)
Rgb marble_rgb(int colour, int frame);  // img_marbles

class PlayTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the level the running game's, as level set-up leaves it (without the
    // allowance, which is the limits' matter). limit_type: 0 time, 1 moves.
    void start(const std::vector<std::string>& map, const std::vector<std::string>& figure = {"9"},
               int limit_type = 1, int limit = 99);

    int cell_px(int x) const;  // pixel of column x
    int cell_py(int y) const;

    // A tap in the middle of cell (x, y) as the loop would send it.
    void select(int x, int y);
    // The loop's move: pointer_action for dir, then the leg.
    void move(int dir);
    // Runs marble_update in steps of dt until the marble rests; false when it reported
    // that the moves ran out (or it never came to rest).
    bool finish(int dt = 10);

    // Names of the sounds played since the last call, in order.
    std::vector<std::string> sounds();
    // Which cursor is shown: "default", "up", ..., "select", "busy".
    std::string cursor();
    bool cursors_made = true;  // false where this SDL makes no cursors

    enum { CHAPTERS = 10 };
    Level level;                 // the working copy the game plays on
    Level file_level;            // the level as the "file" holds it, in every chapter
    Chapter chapters[CHAPTERS];  // one level each
    LevelSet set;
    GfxSet gfx;
};

// The same board with the generated fonts (font_small, font_white, font_red) and the
// panel's images (lights, figure) in place of the test ones, and a player whose record
// the game points at.
class AssetTest : public PlayTest {
protected:
    void SetUp() override;
    void TearDown() override;

    Font* test_font = nullptr;  // the fixture's digit font, put back afterwards
    char saved_dir[sizeof(install_dir)];
    Profile profile;
    SetInfo info;
};
