// Board drawing: cells into the background picture, the marble put back, the frame's
// erasing, and the fragments of a breaking wall.
#include "game/board.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/globals.h"
#include "game/anim.h"
#include "game/gamestate.h"
#include "game/marble.h"
#include "game/particles.h"
#include "graphics/surface.h"
#include "play_fixture.h"
#include "shell/config.h"
#include "shell/resources.h"
#include "shell/video.h"

namespace {

class BoardTest : public PlayTest {};

// The channels are Uint8 and promote to int before the subtraction, so a darker a gives a negative
// difference for abs instead of wrapping. The slack is per channel: 8 lets each of r, g and b be
// off by 8 at once.
bool same(Rgb a, Rgb b, int slack = 0)
{
    return abs(a.r - b.r) <= slack && abs(a.g - b.g) <= slack && abs(a.b - b.b) <= slack;
}

std::string show(Rgb c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// What the 16-bit screen format makes of a colour.
Rgb quantised(Rgb c)
{
    // Packing into the screen's pixel format and unpacking again loses the same low bits as
    // drawing does, so an expected colour passed through here can be compared without slack. It
    // needs the video mode set, because it reads screen->format.
    Uint32 p = colour_of(screen, c);
    Rgb q;
    SDL_GetRGB(p, screen->format, &q.r, &q.g, &q.b);
    return q;
}

// A teleport frame over floor at transparency level 32.
Rgb teleport_over_floor(int k)
{
    // Both colours are quantised before mixing, because the blend works on pixels that have
    // already lost their low bits.
    Rgb t = quantised(TELEPORT_RGB[k]), f = quantised(FLOOR_RGB);
    // The weights 223 and 32 add up to 255, so level 32 leaves the picture dominant. A source of
    // 200 over 100 gives (44600 + 3200) / 255 = 187, truncated. Blending in the surface's own
    // format can round otherwise, hence the slack of 8 where this is compared.
    auto mix = [](int src, int dst) { return (Uint8)((src * 223 + dst * 32) / 255); };
    return {mix(t.r, f.r), mix(t.g, f.g), mix(t.b, f.b)};
}

TEST_F(BoardTest, EachTileKindIsDrawnWithItsPictureAndOverlaysOnlyWithoutAnimations)
{
    // Two probes per cell tell an overlay that fills the cell from one with a barrier: 'U' shows
    // its arrow at the centre and the barrier at the corner, while 'u' shows the arrow at both.
    struct Case {
        char tile;
        int animations;
        Rgb centre;  // pixel (16, 16) of the cell
        Rgb corner;  // pixel (2, 2): where the test barriers draw
    };
    const Rgb F = FLOOR_RGB;
    // The same overlay tiles appear with animations 0 and 1. With 1 only the floor may be in the
    // background, since board_draw_anim_tiles paints the overlay on the screen every frame.
    const Case cases[] = {
        {' ', 0, F, F},
        {'#', 0, BACKDROP_RGB, BACKDROP_RGB},  // empty: nothing drawn
        {'a', 0, WALL_RGB[0], WALL_RGB[0]},
        {'c', 1, WALL_RGB[2], WALL_RGB[2]},
        {'A', 0, crumble_block_rgb(16, 16), crumble_block_rgb(0, 0)},
        {'B', 1, CRUMBLE_RGB[1], CRUMBLE_RGB[1]},
        {'U', 0, ARROW_RGB[0][0], BARRIER_RGB},
        {'D', 0, ARROW_RGB[1][0], BARRIER_RGB},
        {'L', 0, ARROW_RGB[2][0], BARRIER_RGB},
        {'R', 0, ARROW_RGB[3][0], BARRIER_RGB},
        {'u', 0, ARROW_RGB[0][0], ARROW_RGB[0][0]},
        {'d', 0, ARROW_RGB[1][0], ARROW_RGB[1][0]},
        {'l', 0, ARROW_RGB[2][0], ARROW_RGB[2][0]},
        {'r', 0, ARROW_RGB[3][0], ARROW_RGB[3][0]},
        {'U', 1, F, F},
        {'r', 1, F, F},
        {'y', 1, F, F},
        {'5', 0, F, F},  // marbles are not the cell's to draw
    };
    for (const Case& c : cases) {
        // The tile under test sits in the middle of a 3 x 3 board, so each of its sides has a
        // floor neighbour and no board edge plays a part.
        std::string row = "   ";
        row[1] = c.tile;
        start({"   ", row, "   "});
        Config.animations = c.animations;
        // A known fill makes "nothing drawn" visible: for '#' both probes must still show the
        // backdrop afterwards.
        SDL_FillRect(game.background, NULL, colour_of(game.background, BACKDROP_RGB));
        board_draw_cell(1, 1);
        int px = cell_px(1), py = cell_py(1);
        Rgb centre = rgb_at(game.background, px + 16, py + 16);
        Rgb corner = rgb_at(game.background, px + 2, py + 2);
        SCOPED_TRACE(std::string("tile '") + c.tile + "' animations " + std::to_string(c.animations));
        EXPECT_TRUE(same(centre, quantised(c.centre))) << show(centre);
        EXPECT_TRUE(same(corner, quantised(c.corner))) << show(corner);
        // Nothing of a cell ever reaches the screen.
        EXPECT_EQ(pixel_at(screen, px + 16, py + 16), 0u);
    }
    // The four teleport tiles are the letters 'w' to 'z', so k indexes both the tile and its
    // colour. They are apart from the table because they are blended over the floor and need a
    // tolerance.
    for (int k = 0; k < 4; k++) {
        std::string row = "   ";
        row[1] = (char)('w' + k);
        start({"   ", row, "   "});
        Config.animations = 0;
        board_draw_cell(1, 1);
        Rgb centre = rgb_at(game.background, cell_px(1) + 16, cell_py(1) + 16);
        EXPECT_TRUE(same(centre, teleport_over_floor(k), 8)) << "teleport " << k << ": " << show(centre);
    }
}

// Looks 'A', 'B' and 'C' are paired with DIGIT_RGB[0] to [2] by column, so x serves as both cell
// and look.
TEST_F(BoardTest, CrumblingWallShowsTheHitsItStillNeedsInItsBottomRightCorner)
{
    start({"ABC#", "    ", "    ", "    "});
    for (int x = 0; x < 3; x++) {
        board_draw_cell(x, 0);
        int px = cell_px(x), py = cell_py(0);
        // An 8 x 8 glyph aligned right and bottom at (px + 31, py + 31).
        EXPECT_TRUE(same(rgb_at(game.background, px + 23, py + 23), quantised(DIGIT_RGB[x])))
            << "look " << x;
        // The glyph covers offsets 23 to 30 in both directions. These probes take its last pixel
        // and then the column just left of it, which pins the size to 8 as well as the position.
        EXPECT_TRUE(same(rgb_at(game.background, px + 30, py + 30), quantised(DIGIT_RGB[x])));
        EXPECT_FALSE(same(rgb_at(game.background, px + 22, py + 30), quantised(DIGIT_RGB[x])));
    }
    // A look the file cannot give has no digit and draws no more than its floor.
    level.map[3][0] = {-1, TILE_CRUMBLE, 7};
    // The cell was '#' in the start map and is overwritten directly, as no level character yields
    // look 7. Offset 27 lies inside the square a digit would fill, so floor there means that no
    // glyph was drawn.
    board_draw_cell(3, 0);
    EXPECT_TRUE(same(rgb_at(game.background, cell_px(3) + 27, cell_py(0) + 27), quantised(FLOOR_RGB)));
}

TEST_F(BoardTest, WallsAreOutlinedOnTheEmptySideOnlyAndNeverAtTheCornerPixel)
{
    // (0,0) has the board's edge left and above; (3,0) has an empty cell left and the
    // edge right; (1,2) has empty cells below.
    start({"a #a", "    ", " a  ", " #  "});
    // Raw pixel values are compared in this test, since black and the backdrop are both taken in
    // the background's own format and no blending is involved.
    Uint32 black = SDL_MapRGB(game.background->format, 0, 0, 0);
    Uint32 backdrop = colour_of(game.background, BACKDROP_RGB);
    board_draw_cell(0, 0);
    int px = cell_px(0), py = cell_py(0);
    // The bound is inclusive: an outline is 33 pixels long, offsets 0 to 32, one more than the
    // cell's side. It lies outside the cell, at -1 on the left and top and at +32 on the right and
    // bottom.
    for (int i = 0; i <= 32; i++) {
        EXPECT_EQ(pixel_at(game.background, px - 1, py + i), black) << "left " << i;
        EXPECT_EQ(pixel_at(game.background, px + i, py - 1), black) << "top " << i;
    }
    // The left and top lines both start at offset 0, so the pixel diagonal to the cell at (-1, -1)
    // belongs to neither.
    EXPECT_EQ(pixel_at(game.background, px - 1, py - 1), backdrop);
    EXPECT_EQ(pixel_at(game.background, px + 32, py + 10), backdrop);  // floor to the right
    EXPECT_EQ(pixel_at(game.background, px + 10, py + 32), backdrop);  // floor below

    board_draw_cell(3, 0);
    px = cell_px(3);
    EXPECT_EQ(pixel_at(game.background, px - 1, py + 10), black);
    // This is the last pixel of the right-hand line. The next check shows that there is no lower
    // line, so the pixel cannot have come from one.
    EXPECT_EQ(pixel_at(game.background, px + 32, py + 32), black);
    EXPECT_EQ(pixel_at(game.background, px + 10, py + 32), backdrop);

    board_draw_cell(1, 2);
    // Only the lower side of this wall borders an empty cell. Its line starts at px, so (px - 1,
    // py + 32) stays backdrop, and it ends at px + 32.
    px = cell_px(1), py = cell_py(2);
    EXPECT_EQ(pixel_at(game.background, px + 32, py + 32), black);  // the lower line is 33 long
    EXPECT_EQ(pixel_at(game.background, px - 1, py + 32), backdrop);
    EXPECT_EQ(pixel_at(game.background, px + 10, py - 1), backdrop);
}

TEST_F(BoardTest, PutMarbleSetsItIntoTheCellOfItsPositionAndErasesTheFrame)
{
    // A selection is set up by hand here, without a marble in the map, so the marble found in the
    // cell afterwards can only come from board_put_marble.
    start({"    ", "    ", "    ", "    "});
    game.sel_active = true;
    game.sel_marble = 3;
    game.marble_x = (float)cell_px(2) + 31.5f;  // still column 2
    game.marble_y = (float)cell_py(1);
    board_put_marble();

    EXPECT_EQ(level.map[2][1].marble, 3);
    Uint32 marble = colour_of(screen, marble_rgb(3, 0));
    // The marble must be in both surfaces: in the background, so that later erasing keeps it, and
    // on the screen, so that it is visible at once.
    EXPECT_EQ(pixel_at(game.background, cell_px(2) + 5, cell_py(1) + 5), marble);
    EXPECT_EQ(pixel_at(screen, cell_px(2) + 5, cell_py(1) + 5), marble);
    // The frame square around the old position came back from background.
    int fx = (int)(game.marble_x - 4), fy = (int)(game.marble_y - 4);
    // The frame is 40 pixels square and starts 4 left of and above the marble. With x at 31.5 into
    // the column, it spans offsets 27 to 66 across and -4 to 35 down, so both probed corners fall
    // outside the cell where the marble was just drawn.
    EXPECT_EQ(pixel_at(screen, fx, fy), colour_of(screen, BACKDROP_RGB));
    EXPECT_EQ(pixel_at(screen, fx + 39, fy + 39), colour_of(screen, BACKDROP_RGB));
    // One rectangle is queued for the erased frame. It starts a pixel further left and up than the
    // frame and is 41 wide, so it still ends at fx + 39, the frame's last column.
    ASSERT_EQ(sdl_rect_count(), 1);
    SDL_Rect r = sdl_rect_at(0);
    EXPECT_EQ(r.x, fx - 1);
    EXPECT_EQ(r.y, fy - 1);
    EXPECT_EQ(r.w, 41);
    EXPECT_EQ(r.h, 41);
}

TEST_F(BoardTest, EraseFrameDoesNothingWithoutASelection)
{
    start({"    ", "    ", "    ", "    "});
    // A valid position is given on purpose: without a selection it must be ignored, leaving the
    // screen pixel at 0 and no rectangle queued.
    game.marble_x = (float)cell_px(1);
    game.marble_y = (float)cell_py(1);
    board_erase_frame();
    EXPECT_EQ(sdl_rect_count(), 0);
    EXPECT_EQ(pixel_at(screen, cell_px(1), cell_py(1)), 0u);
}

// Speeds per millisecond for each direction: (lowest, highest) of vx and vy.
struct Spread {
    int dir;
    float vx_lo, vx_hi, vy_lo, vy_hi;
};

TEST_F(BoardTest, BreakingWallBurstsIntoItsSixtyFourBlocksFlyingOnInTheMarblesDirection)
{
    // The bounds follow from whole thousandths: a one-sided draw gives 0 to 99 or -100 to -1, a
    // two-sided one -100 to 99. So right and down may stand still on their axis, while up and left
    // cannot. Direction 7 is none of the four and spreads both ways on both axes.
    const Spread spreads[] = {
        {DIR_UP, -0.1f, 0.099f, -0.1f, -0.001f},
        {DIR_RIGHT, 0.0f, 0.099f, -0.1f, 0.099f},
        {DIR_DOWN, -0.1f, 0.099f, 0.0f, 0.099f},
        {DIR_LEFT, -0.1f, -0.001f, -0.1f, 0.099f},
        {7, -0.1f, 0.099f, -0.1f, 0.099f},
    };
    start({"    ", "    ", "    ", "    "});
    for (const Spread& s : spreads) {
        SCOPED_TRACE("direction " + std::to_string(s.dir));
        // The list is shared between rounds, so without clearing it the count would grow by 64
        // each time and the walk below would start at an older burst.
        dl_clear(&particles);
        explode_crumble(100, 60, s.dir);
        ASSERT_EQ(particles.count, 64);
        int i = 0;
        for (DynNode* n = particles.head.next; n != &particles.tail; n = n->next, i++) {
            const Particle* p = (const Particle*)n->item;
            // The list keeps the order of creation, so the index gives the block: i = 10 is column
            // 1, row 2, which is offset (4, 8). Eight blocks of 4 pixels fill the cell's 32 each
            // way.
            int bx = 4 * (i / 8), by = 4 * (i % 8);  // columns outer, rows inner
            EXPECT_EQ(p->x, 100.0f + bx);
            EXPECT_EQ(p->y, 60.0f + by);
            EXPECT_EQ(p->w, 4);
            EXPECT_EQ(p->transparency, 0.0f);
            // The margin of 1e-6 only absorbs float rounding of products such as 99 * 0.001f. It
            // is far below the step of 0.001 between two possible speeds.
            EXPECT_GE(p->vx, s.vx_lo - 1e-6f);
            EXPECT_LE(p->vx, s.vx_hi + 1e-6f);
            EXPECT_GE(p->vy, s.vy_lo - 1e-6f);
            EXPECT_LE(p->vy, s.vy_hi + 1e-6f);
            ASSERT_NE(p->surface, nullptr);
            // Offset (3, 3) is the last pixel of a 4 x 4 fragment, so this checks that the surface
            // was cut from the wall picture at the right block and filled to its edge.
            EXPECT_EQ(pixel_at(p->surface, 3, 3), colour_of(p->surface, crumble_block_rgb(bx, by)));
        }
    }
    // Two draws per fragment: the first for vx, the second for vy.
    srand(4321);
    // The two declarators are evaluated in order, so r1 is the first draw. Seeding again with the
    // same number makes explode_crumble meet the same sequence. If r2 % 200 is 150, vy must be
    // 0.05.
    int r1 = rand(), r2 = rand();
    srand(4321);
    dl_clear(&particles);
    explode_crumble(0, 0, DIR_RIGHT);
    const Particle* first = (const Particle*)particles.head.next->item;
    EXPECT_FLOAT_EQ(first->vx, (float)(r1 % 100) * 0.001f);
    EXPECT_FLOAT_EQ(first->vy, (float)(r2 % 200 - 100) * 0.001f);

    dl_clear(&particles);
    // With animations off a wall breaks without fragments, so the list has to stay empty after the
    // same call.
    Config.animations = 0;
    explode_crumble(100, 60, DIR_UP);
    EXPECT_EQ(particles.count, 0);
}

TEST_F(BoardTest, ParticleMovesFadesAndIsGoneOnceItsTransparencyReaches255)
{
    start({"    ", "    ", "    ", "    "});
    SDL_Surface* s = ssur_create(4, 4, 0);
    SDL_FillRect(s, NULL, colour_of(s, {248, 248, 248}));
    // The speeds are in pixels per millisecond: after 1000 ms, 0.05 adds 50 to x and 0.02 adds 20
    // to y, giving (60, 40).
    particle_create(10, 20, 0.05f, 0.02f, s);
    ASSERT_EQ(particles.count, 1);
    Particle* p = (Particle*)particles.head.next->item;

    particles_update(1000);
    EXPECT_FLOAT_EQ(p->x, 60.0f);
    EXPECT_FLOAT_EQ(p->y, 40.0f);
    // Transparency grows by 0.1 per millisecond, so it is 100 after 1000 ms. The tolerance covers
    // float rounding.
    EXPECT_NEAR(p->transparency, 100.0f, 1e-3);

    particles_draw();
    // The 4 x 4 particle covers (60, 40) to (63, 43), so (61, 41) is inside it. About 155 of 255
    // parts of the white are left, near 150, and the wide bounds allow for the format's rounding.
    Rgb drawn = rgb_at(screen, 61, 41);
    EXPECT_GT(drawn.r, 100);  // white at 100 of 255 over black
    EXPECT_LT(drawn.r, 200);
    ASSERT_EQ(sdl_rect_count(), 1);
    EXPECT_EQ(sdl_rect_at(0).x, 60);
    EXPECT_EQ(sdl_rect_at(0).y, 40);
    EXPECT_EQ(sdl_rect_at(0).w, 4);

    particles_erase();
    // Erasing copies from the background, which shows the backdrop here, and not from what the
    // screen held before the draw, which was black.
    EXPECT_EQ(pixel_at(screen, 61, 41), colour_of(screen, BACKDROP_RGB));
    EXPECT_EQ(sdl_rect_count(), 2);

    // 1000 + 1549 = 2549 ms leaves the transparency at about 254.9. One more millisecond reaches
    // 255, and the update itself takes the particle out of the list, so p must not be used after
    // that.
    particles_update(1549);
    EXPECT_EQ(particles.count, 1) << "alive until 2550 ms";
    particles_update(1);
    EXPECT_EQ(particles.count, 0);
}

}  // namespace

namespace {

// The level's animated tiles as level set-up lists them: column by column.
std::vector<AnimTile> anim_tiles_of(const Level& level)
{
    // Each entry points to one of two clocks in game, so all arrows and one-way passages share a
    // frame, and so do all teleports. The range tests rely on the tile constants being numbered
    // without gaps between their first and last kind.
    std::vector<AnimTile> tiles;
    for (int x = 0; x < level.map_w; x++)
        for (int y = 0; y < level.map_h; y++) {
            int t = level.map[x][y].tile;
            if (t >= TILE_ONEWAY_UP && t <= TILE_ARROW_RIGHT)
                tiles.push_back({x, y, t, &game.arrow_anim});
            if (t >= TILE_TELEPORT_0 && t <= TILE_TELEPORT_3)
                tiles.push_back({x, y, t, &game.teleport_anim});
        }
    return tiles;
}

// Whether a w x h area of a equals the area of b at the same place.
bool same_area(SDL_Surface* a, SDL_Surface* b, int x, int y, int w, int h)
{
    // Raw pixel values are compared, so both surfaces need the same format, and the area must lie
    // inside both.
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (pixel_at(a, i, j) != pixel_at(b, i, j))
                return false;
    return true;
}

// The update rectangles are turned into text in the order they were queued, so a whole list
// compares at once and a failure prints readable positions.
std::vector<std::string> queued()
{
    std::vector<std::string> rects;
    for (int i = 0; i < sdl_rect_count(); i++) {
        SDL_Rect r = sdl_rect_at(i);
        rects.push_back(std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                        std::to_string(r.w) + "x" + std::to_string(r.h));
    }
    return rects;
}

// The format must match that of queued() to the character, or every comparison between the two
// would fail.
std::string rect_text(int x, int y, int w, int h)
{
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
           std::to_string(h);
}

}  // namespace

TEST_F(BoardTest, MapHoldsEveryMarbleAtRestAndNeverTheSelectedOne)
{
    start({"     ", " 1 2 ", "     ", "  3  "});
    // Column 3 of row 1 holds marble 2, so this takes one of the three marbles out of the map
    // before it is drawn.
    select(3, 1);
    ASSERT_TRUE(game.sel_active);
    board_draw_map();
    EXPECT_EQ(pixel_at(game.background, cell_px(1) + 16, cell_py(1) + 16),
              colour_of(screen, marble_rgb(1, 0)));
    EXPECT_EQ(pixel_at(game.background, cell_px(2) + 16, cell_py(3) + 16),
              colour_of(screen, marble_rgb(3, 0)));
    EXPECT_EQ(pixel_at(game.background, cell_px(3) + 16, cell_py(1) + 16),
              colour_of(screen, FLOOR_RGB))
        << "the selected marble is a sprite, not part of the picture";
    // Drawing the map touches only the background, so there is nothing for the screen to update.
    EXPECT_EQ(sdl_rect_count(), 0);
}

TEST_F(BoardTest, BackgroundIsTiledBackdropOrBlackWithThePanelPictureFlushRight)
{
    start({"    ", "    ", "    ", "    "});
    SDL_Surface* tile = ssur_create(100, 70, 0);
    SDL_FillRect(tile, NULL, colour_of(tile, {40, 80, 160}));
    // The single bright pixel marks the origin of each copy of the tile. With it, the checks below
    // tell the tiles' alignment apart from a plain fill.
    SDL_Rect corner = {0, 0, 1, 1};
    SDL_FillRect(tile, &corner, colour_of(tile, {250, 250, 250}));
    // The panel picture is 150 wide, so flush right means that its first column is screen_w - 150
    // and the tile must still show at screen_w - 151.
    img_board = ssur_create(150, screen_h, 0);
    SDL_FillRect(img_board, NULL, colour_of(img_board, {90, 90, 20}));

    gfx.background = tile;
    board_draw_background();
    EXPECT_TRUE(same(rgb_at(game.background, 400, 420), quantised({250, 250, 250})))
        << "copies side by side from (0, 0): 400 = 4 x 100, 420 = 6 x 70";
    EXPECT_TRUE(same(rgb_at(game.background, 401, 421), quantised({40, 80, 160})));
    EXPECT_TRUE(same(rgb_at(game.background, screen_w - 150, 0), quantised({90, 90, 20})));
    EXPECT_TRUE(same(rgb_at(game.background, screen_w - 151, 0), quantised({40, 80, 160})))
        << "the last column reaches into the panel where the panel picture does not cover it";
    // The board's cells are drawn over the backdrop by the same call, so the floor shows without a
    // separate board_draw_map.
    EXPECT_EQ(pixel_at(game.background, cell_px(1) + 5, cell_py(1) + 5),
              colour_of(screen, FLOOR_RGB));

    // The pointer is dropped before the tile is freed below, and the same call then has to fall
    // back to black.
    gfx.background = nullptr;
    board_draw_background();
    EXPECT_EQ(pixel_at(game.background, 3, 3), 0u);
    EXPECT_EQ(pixel_at(game.background, 439, 479), 0u);

    SDL_FreeSurface(tile);
    SDL_FreeSurface(img_board);
    // The global is cleared after the free so that nothing later draws from or frees the dead
    // surface.
    img_board = nullptr;
}

TEST_F(BoardTest, SelectedMarbleRollsThroughTheColumnsOfItsFrameAtItsTruncatedPosition)
{
    // Up and left turn the rolling frame backward, right and down forward.
    const struct {
        int dir;
        int sign;
    } cases[] = {{DIR_RIGHT, 1}, {DIR_DOWN, 1}, {DIR_LEFT, -1}, {DIR_UP, -1}};
    for (const auto& c : cases) {
        start({"     ", "     ", "  4  ", "     ", "     "});
        select(2, 2);
        move(c.dir);
        int columns_seen = 0, last = 0, steps_with_change = 0;
        // The limit of 40 steps keeps the loop finite if the move never ends. Once the update has
        // ended the move the loop leaves before drawing, as there is no rolling marble left to
        // check.
        for (int i = 0; i < 40 && game.moving; i++) {
            marble_update(7);
            if (!game.moving)
                break;
            board_draw_marble();
            // The casts drop the fraction as the drawing must: a marble at 100.9 is expected at
            // 100. Comparing both the first pixel and the one at +31 shows that the whole 32 x 32
            // sprite sits there.
            int x = (int)game.marble_x, y = (int)game.marble_y;
            int column = (int)game.roll_frame % 4;  // 4 is where rolling backward wraps to
            ASSERT_EQ(pixel_at(screen, x, y), colour_of(screen, marble_rgb(4, column)))
                << "dir " << c.dir << " at " << game.marble_x << "," << game.marble_y;
            ASSERT_EQ(pixel_at(screen, x + 31, y + 31), colour_of(screen, marble_rgb(4, column)));
            ASSERT_EQ(queued().back(), rect_text(x, y, 32, 32));
            // The first pass only records a column, as there is nothing to compare it with. Later
            // passes check the step only when the column has changed.
            if (columns_seen++ && column != last) {
                steps_with_change++;
                // Adding 4 keeps the remainder positive across the wrap. Forward from 3 to 0 gives
                // (0 - 3 + 4) % 4 = 1, and backward from 0 to 3 gives 7 % 4 = 3. A skipped column
                // would give 2 and fail in either direction.
                EXPECT_EQ((column - last + 4) % 4, c.sign == 1 ? 1 : 3) << "dir " << c.dir;
            }
            last = column;
            sdl_clear_rects();
        }
        EXPECT_GT(steps_with_change, 0) << "dir " << c.dir;
    }
}

TEST_F(BoardTest, ErasingTheMarbleRestoresExactlyTheBackground)
{
    start({"     ", "     ", "  4  ", "     "});
    // The map is drawn while the marble still rests on it, so select has to take it out of the
    // background picture. The copy to the screen below then starts the test from two equal
    // surfaces.
    board_draw_map();
    select(2, 2);
    SDL_BlitSurface(game.background, NULL, screen, NULL);
    // Fractions on both axes check that drawing and erasing truncate alike: 9.8 becomes 9 and 0.5
    // becomes 0. If one of them rounded, a row or column of the marble would be left behind.
    game.marble_x = (float)cell_px(2) + 9.8f;
    game.marble_y = (float)cell_py(2) + 0.5f;
    board_draw_marble();
    sdl_clear_rects();
    board_erase_marble();
    EXPECT_TRUE(same_area(screen, game.background, 0, 0, screen_w, screen_h));
    EXPECT_EQ(queued(), std::vector<std::string>{rect_text(cell_px(2) + 9, cell_py(2), 32, 32)});

    game.sel_active = false;
    sdl_clear_rects();
    board_erase_marble();
    board_draw_marble();
    board_draw_frame();
    EXPECT_EQ(sdl_rect_count(), 0) << "nothing without a selection";
}

TEST_F(BoardTest, SelectionFramePlaysItsFourFramesOnceThenLoopsTheOtherEvery200ms)
{
    // Frames told apart by colour: the one-shot image and the looping one.
    const Rgb once[4] = {{200, 8, 8}, {200, 8, 72}, {200, 8, 136}, {200, 8, 200}};
    const Rgb loop[4] = {{8, 200, 8}, {72, 200, 8}, {136, 200, 8}, {200, 200, 8}};
    // The loaded images are freed before the globals are pointed at new ones. Each replacement is
    // a strip of four 40 x 40 frames with its own colour, so one pixel tells both the image and
    // the frame.
    SDL_FreeSurface(img_sframe);
    SDL_FreeSurface(img_frame);
    img_sframe = ssur_create(160, 40, 0);
    img_frame = ssur_create(160, 40, 0);
    for (int f = 0; f < 4; f++) {
        SDL_Rect r = {(Sint16)(40 * f), 0, 40, 40};
        SDL_FillRect(img_sframe, &r, colour_of(screen, once[f]));
        SDL_FillRect(img_frame, &r, colour_of(screen, loop[f]));
    }
    start({"     ", "     ", "  4  ", "     "});
    select(2, 2);
    // Each frame lasts 50 ms and the samples lie 25 ms into one, away from any boundary. The loop
    // starts at 200 ms: 775 - 200 = 575, which is 175 into a round and so frame 3.
    const struct {
        int ms;  // since the selection
        const Rgb* image;
        int frame;
    } expected[] = {{25, once, 0},  {75, once, 1},  {125, once, 2}, {175, once, 3},
                    {225, loop, 0}, {275, loop, 1}, {375, loop, 3}, {425, loop, 0},
                    {625, loop, 0}, {775, loop, 3}};
    int t = 0;
    int fx = cell_px(2) - 4, fy = cell_py(2) - 4;
    for (const auto& e : expected) {
        // t carries over from one case to the next, so the times must ascend. Small steps of 5 ms
        // imitate the game's updates.
        for (; t < e.ms; t += 5)
            frame_anim_update(5);
        sdl_clear_rects();
        board_draw_frame();
        EXPECT_TRUE(same(rgb_at(screen, fx, fy), quantised(e.image[e.frame])))
            << "at " << e.ms << " ms: " << show(rgb_at(screen, fx, fy));
        EXPECT_EQ(queued(), std::vector<std::string>{rect_text(fx, fy, 40, 40)});
    }
    // The clock rests at 4, one past the last frame 3, and does not wrap while the other image
    // loops.
    EXPECT_EQ(game.sframe_anim.frame, 4.0f) << "the one-shot animation rests at its end";

    marble_deselect();
    // The reset shows after the next update without a selection, so that a new selection plays the
    // one-shot frames from the start.
    frame_anim_update(5);
    EXPECT_EQ(game.sframe_anim.frame, 0.0f);
    EXPECT_EQ(game.frame_anim.frame, 0.0f);
}

TEST_F(BoardTest, AnimatedTilesShowTheirClocksFrameAndAMarbleOnThemBlinks)
{
    start({"     ", " r x ", "  U  ", "     "});
    level.map[3][1].marble = 2;  // resting on the teleport
    std::vector<AnimTile> tiles = anim_tiles_of(level);
    // game borrows the vector's storage, so tiles must not grow or go away while the pointer is
    // set. It is cleared at the end of the test for that reason.
    game.anim_tiles = tiles.data();
    game.anim_tile_count = (int)tiles.size();
    // The frame is truncated: 2.7 shows frame 2 on both the arrow and the one-way passage, as they
    // share this clock.
    game.arrow_anim.frame = 2.7f;
    game.teleport_anim.frame = 0;

    // A marble on an animated tile is hidden for the first 250 ms of every 500 and shown for the
    // second: 249 hides it, 250 and 499 show it, 500 hides it again. In a solved level it is shown
    // at both times tried.
    const struct {
        int play_ms;
        bool solved;
        bool marble_shown;
    } cases[] = {{0, false, false},  {249, false, false}, {250, false, true}, {499, false, true},
                 {500, false, false}, {750, false, true}, {0, true, true},     {500, true, true}};
    for (const auto& c : cases) {
        game.play_ms = c.play_ms;
        game.level_solved = c.solved;
        sdl_clear_rects();
        board_draw_anim_tiles();
        // Column by column: the arrow in column 1, the one-way passage and the teleport after.
        EXPECT_EQ(queued(), (std::vector<std::string>{rect_text(cell_px(1), cell_py(1), 32, 32),
                                                      rect_text(cell_px(2), cell_py(2), 32, 32),
                                                      rect_text(cell_px(3), cell_py(1), 32, 32)}));
        Rgb teleport = rgb_at(screen, cell_px(3) + 16, cell_py(1) + 16);
        Rgb expected = c.marble_shown ? quantised(marble_rgb(2, 0)) : teleport_over_floor(1);
        EXPECT_TRUE(same(teleport, expected, 8))
            << c.play_ms << " ms, solved " << c.solved << ": " << show(teleport);
    }
    EXPECT_TRUE(same(rgb_at(screen, cell_px(1) + 16, cell_py(1) + 16), quantised(ARROW_RGB[3][2])));
    EXPECT_TRUE(same(rgb_at(screen, cell_px(2) + 16, cell_py(2) + 16), quantised(ARROW_RGB[0][2])));
    EXPECT_TRUE(same(rgb_at(screen, cell_px(2) + 2, cell_py(2) + 2), quantised(BARRIER_RGB)));

    // Animations off: the overlays live in background and nothing is drawn per frame.
    Config.animations = 0;
    // The screen still holds the overlays from the loop, so it is blackened first. Otherwise a
    // pixel left from before could not be told from a new one.
    SDL_FillRect(screen, NULL, 0);
    sdl_clear_rects();
    board_draw_anim_tiles();
    EXPECT_EQ(sdl_rect_count(), 0);
    EXPECT_EQ(pixel_at(screen, cell_px(1) + 16, cell_py(1) + 16), 0u);
    board_draw_map();
    // With animations off the arrow is in the background with its frame 0, although its clock
    // still stands at 2.7.
    EXPECT_TRUE(same(rgb_at(game.background, cell_px(1) + 16, cell_py(1) + 16),
                     quantised(ARROW_RGB[3][0])));
    game.anim_tiles = nullptr;
    game.anim_tile_count = 0;
}

TEST_F(BoardTest, TileClocksStartAgainAtZeroDroppingTheRemainder)
{
    // The clocks advance 0.008 frames per millisecond. From 3.5, 62 ms gives 3.996, but 63 ms
    // gives 4.004, which becomes 0 and not 0.004. A long step of 500 ms from 3.9 would reach 7.9
    // and also ends at 0.
    const struct {
        float frame;
        int ms;
        float after;
    } cases[] = {{0, 125, 1.0f}, {3.5f, 62, 3.996f}, {3.5f, 63, 0}, {3.9f, 500, 0}};
    for (const auto& c : cases) {
        game.arrow_anim.frame = c.frame;
        game.teleport_anim.frame = c.frame;
        anim_tick(c.ms);
        EXPECT_NEAR(game.arrow_anim.frame, c.after, 1e-4) << c.frame << " + " << c.ms << " ms";
        EXPECT_NEAR(game.teleport_anim.frame, c.after, 1e-4);
    }
}
