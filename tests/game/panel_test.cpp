// The info panel and the chapter banner, drawn with the generated fonts and images.
#include "game/panel.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/globals.h"
#include "game/banner.h"
#include "game/board.h"
#include "game/canvas.h"
#include "game/gamestate.h"
#include "game/particles.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "play_fixture.h"
#include "profiles/profile.h"
#include "shell/resources.h"
#include "shell/video.h"

namespace {

// Checks the info panel and the chapter banner by their pixels and by the rectangles they queue
// for the screen. Tests shape a level set with start_set(), change the shared globals and call a
// draw, erase or update function. The expected picture is mostly made apart, by writing the same
// text into a copy of the background, and compared through same_area(), while shows() looks for a
// piece of a source image. Queue checks turn rectangles into text with rect_text() and queued(),
// so their order counts too.
class PanelTest : public AssetTest {
protected:
    // A set of the given shape; the record opens chapters and marks levels solved.
    void start_set(int chapters, int levels, int limit_type = 1)
    {
        start({"    ", "    ", "    ", "    "}, {"9"}, limit_type);
        // set and info both carry the shape and have to agree: info.solved_flags is one flat row,
        // indexed by chapter * levels + level.
        set.chapter_count = chapters;
        set.level_count = levels;
        info.chapter_count = chapters;
        info.levels_per_chapter = levels;
        info.total_levels = chapters * levels;
    }

};

// Whether the w x h area of picture at (px, py) shows image's area at (ix, iy), where the
// image's black pixels are see-through.
bool shows(SDL_Surface* picture, int px, int py, SDL_Surface* image, int ix, int iy, int w, int h)
{
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            Uint32 src = pixel_at(image, ix + x, iy + y);
            // Raw pixel values are compared, so both surfaces need the same pixel format. An area
            // of the image that is wholly black would match anything.
            if (src != 0 && src != pixel_at(picture, px + x, py + y))
                return false;
        }
    return true;
}

bool same_area(SDL_Surface* a, SDL_Surface* b, int x, int y, int w, int h)
{
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (pixel_at(a, i, j) != pixel_at(b, i, j))
                return false;
    return true;
}

// The caller owns the returned surface and frees it with SDL_FreeSurface.
SDL_Surface* copy_of(SDL_Surface* s)
{
    SDL_Surface* c = ssur_create(s->w, s->h, 0);
    // Flag 0 switches colour keying off, so black in the copy is an ordinary colour.
    SDL_SetColorKey(c, 0, 0);
    SDL_BlitSurface(s, NULL, c, NULL);
    return c;
}

void write(Font* font, SDL_Surface* dst, int x, int y, int align, const char* text)
{
    // The alignment is a field of the shared font and not an argument of sfnt_write(), so it is
    // put back for whoever writes next.
    int old = font->align;
    font->align = align;
    sfnt_write(font, dst, x, y, text, 0);
    font->align = old;
}

// SDL_Rect has no comparison operator. As text, for example "455,445 170x20", rectangles can be
// compared in vectors and read in a failure message.
std::string rect_text(SDL_Rect r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
           std::to_string(r.h);
}

std::string rect_text(int x, int y, int w, int h)
{
    // The casts are needed because braces do not allow an int to be narrowed to the 16-bit fields.
    return rect_text(SDL_Rect{(Sint16)x, (Sint16)y, (Uint16)w, (Uint16)h});
}

// Lists the rectangles in the order they were queued and leaves the queue as it is, so a test that
// wants one step alone calls sdl_clear_rects() before it.
std::vector<std::string> queued()
{
    std::vector<std::string> rects;
    for (int i = 0; i < sdl_rect_count(); i++)
        rects.push_back(rect_text(sdl_rect_at(i)));
    return rects;
}

TEST_F(PanelTest, TimeAndMovesLinesTurnRedWhenLittleIsLeft)
{
    // Limits of type 0 are milliseconds cut to whole seconds: 90500 gives 90 seconds, shown as
    // 1:30. The line turns red below 31 seconds, so 31000 is white and 30999, shown as 0:30, is
    // red. Moves turn red from 10 down.
    const struct {
        int limit_type, limit;
        bool red;
        const char* text;
    } cases[] = {
        {0, 90500, false, "1:30"}, {0, 31000, false, "0:31"}, {0, 30999, true, "0:30"},
        {0, 725000, false, "12:05"}, {0, 720000, false, "12:00"}, {0, 0, true, "0:00"},
        {1, 11, false, "11"},      {1, 10, true, "10"},       {1, 0, true, "0"},
    };
    int h = font_white->height;
    for (const auto& c : cases) {
        start_set(1, 1, c.limit_type);
        level.limit = c.limit;
        // The screen starts as the bare background, so what differs from it afterwards is the line
        // itself.
        SDL_BlitSurface(game.background, NULL, screen, NULL);
        panel_draw_time();
        EXPECT_EQ(queued(), std::vector<std::string>{rect_text(480, 105, 160, h)});

        SDL_Surface* expected = copy_of(game.background);
        Font* font = c.red ? font_red : font_white;
        write(font, expected, 480, 105, SFNT_LEFT | SFNT_TOP, c.limit_type ? "Moves:" : "Time:");
        write(font, expected, 600, 105, SFNT_RIGHT | SFNT_TOP, c.text);
        EXPECT_TRUE(same_area(screen, expected, 440, 100, 200, h + 10))
            << c.limit << " should show " << c.text << (c.red ? " in red" : " in white");
        SDL_FreeSurface(expected);

        sdl_clear_rects();
        panel_erase_time();
        EXPECT_TRUE(same_area(screen, game.background, 440, 100, 200, h + 10));
        // Drawing queues a width of 160 but erasing only 120. Both begin at x 480, and the value
        // is right-aligned to 600, where the erased strip ends.
        EXPECT_EQ(queued(), std::vector<std::string>{rect_text(480, 105, 120, h)});
        sdl_clear_rects();
    }
}

TEST_F(PanelTest, GridIsCentredInTheLowerAreaWithALightPerLevel)
{
    // The middle of the grid stays at y 377, so top is 377 - 6 * chapters: 4 rows of 12 pixels
    // start at 353, 10 rows at 317. The left edge is 490 whatever the number of levels.
    const struct {
        int chapters, levels, top;
    } cases[] = {{4, 5, 353}, {10, 10, 317}, {1, 3, 371}};
    for (const auto& c : cases) {
        start_set(c.chapters, c.levels);
        info.chapter_open[0] = 1;
        info.solved_flags[1] = 1;                    // chapter 1, level 2
        info.solved_flags[2 * c.levels + 0] = 1;     // solved in a closed chapter
        game.chapter_id = c.chapters - 1;
        game.level_id = c.levels - 1;
        panel_draw_static();
        for (int i = 0; i < c.chapters; i++)
            for (int j = 0; j < c.levels; j++) {
                // Offset of the light within img_lights, in order of precedence: current level 36,
                // closed chapter 24, solved 0, open but unsolved 12. Only the first chapter is
                // open, so i > 0 means closed, and the solved flag set in the third chapter does
                // not change its light.
                int light = i == game.chapter_id && j == game.level_id ? 36
                            : i > 0                                   ? 24
                            : j == 1                                  ? 0
                                                                      : 12;
                EXPECT_TRUE(
                    shows(game.background, 490 + 12 * j, c.top + 12 * i, img_lights, light, 0, 12, 12))
                    << c.chapters << " chapters: light " << i << "," << j;
            }
    }
}

TEST_F(PanelTest, FigurePreviewIsCentredInItsBox)
{
    start({"    ", "    ", "    ", "    "}, {"3 ", "15"});
    panel_draw_static();
    // 2 x 2 figure: origin (475 + 53, 145 + 53).
    EXPECT_TRUE(shows(game.background, 528, 198, img_figure, 0, 36, 12, 12));
    EXPECT_TRUE(shows(game.background, 528, 210, img_figure, 0, 12, 12, 12));
    EXPECT_TRUE(shows(game.background, 540, 210, img_figure, 0, 60, 12, 12));
    // (546, 204) is the middle of the top right cell, which is blank in the figure.
    EXPECT_EQ(pixel_at(game.background, 546, 204), colour_of(screen, BACKDROP_RGB))
        << "an empty figure cell draws nothing";
}

TEST_F(PanelTest, PointerOverTheGridNamesTheLevelAndATapAsksForAJumpOnlyWhereAccessible)
{
    start_set(4, 5);
    int top = 353;
    info.chapter_open[0] = info.chapter_open[1] = 1;
    info.solved_flags[3 * 5 + 4] = 1;  // chapter 4 is closed, its last level solved
    game.chapter_id = 1;
    game.level_id = 3;
    // Ids count from 0 and the text from 1. A solved level can be entered even in a closed
    // chapter, as "Chapter 4, Level 5" shows, while an unsolved one there is denied. Off the grid
    // the text falls back to the current level, ids 1 and 3, so "Chapter 2, Level 4".
    const struct {
        int x, y;
        const char* text;
        bool jumps;
        int chapter, level;
    } cases[] = {
        {490 + 12 * 2 + 5, top + 12 * 1 + 11, "Chapter 2, Level 3", true, 1, 2},
        {490, top, "Chapter 1, Level 1", true, 0, 0},
        {490 + 12 * 2, top + 12 * 2, "Access Denied", false, 0, 0},
        {490 + 12 * 4 + 11, top + 12 * 3, "Chapter 4, Level 5", true, 3, 4},
        {490 + 12 * 5, top, "Chapter 2, Level 4", false, 0, 0},   // right of the grid
        {490, top + 12 * 4, "Chapter 2, Level 4", false, 0, 0},   // below it
        {489, top, "Chapter 2, Level 4", false, 0, 0},
        {100, 100, "Chapter 2, Level 4", false, 0, 0},
    };
    for (const auto& c : cases) {
        for (bool tap : {false, true}) {
            game.pointer_x = c.x;
            game.pointer_y = c.y;
            game.button_released[SDL_BUTTON_LEFT] = tap;
            // Reset to -1 before each call, which shows whether panel_hover() wrote a target.
            // Without a tap, or without access, both stay -1.
            game.jump_chapter = game.jump_level = -1;
            int jumped = panel_hover();
            EXPECT_STREQ(game.status_text, c.text) << c.x << "," << c.y;
            EXPECT_EQ(jumped, tap && c.jumps ? 1 : 0) << c.text << " tap " << tap;
            EXPECT_EQ(game.jump_chapter, tap && c.jumps ? c.chapter : -1);
            EXPECT_EQ(game.jump_level, tap && c.jumps ? c.level : -1);
        }
    }
    // game is global, so the released button would otherwise carry over into later tests.
    game.button_released[SDL_BUTTON_LEFT] = false;
}

TEST_F(PanelTest, StatusLineIsErasedAndRedrawnInItsArea)
{
    start_set(1, 1);
    SDL_BlitSurface(game.background, NULL, screen, NULL);
    snprintf(game.status_text, sizeof(game.status_text), "Access Denied");
    panel_draw_status();
    // Drawing the status line queues nothing. Erasing queues x 455 to 625, an area centred on the
    // same 540 as the text.
    EXPECT_EQ(sdl_rect_count(), 0);
    SDL_Surface* expected = copy_of(game.background);
    write(font_small, expected, 540, 460, SFNT_HCENTER | SFNT_BOTTOM, "Access Denied");
    EXPECT_TRUE(same_area(screen, expected, 440, 430, 200, 50));
    SDL_FreeSurface(expected);
    panel_erase_status();
    EXPECT_TRUE(same_area(screen, game.background, 440, 430, 200, 50));
    EXPECT_EQ(queued(), std::vector<std::string>{rect_text(455, 445, 170, 20)});
}

TEST_F(PanelTest, BannerFadesInHoldsThreeSecondsAndFadesOut)
{
    start_set(2, 1);
    snprintf(chapters[1].name, sizeof(chapters[1].name), "Stone Age");
    snprintf(chapters[1].author, sizeof(chapters[1].author), "Kim");
    game.chapter_id = 1;
    banner_start();
    EXPECT_STREQ(game.banner_text, "'Stone Age' (Author: Kim)");
    int w = sfnt_text_width(font_small, game.banner_text);
    // The banner is centred over the 440 pixels to the left of the panel.
    EXPECT_EQ(rect_text(game.banner_rect), rect_text((440 - w) / 2, 10, w, font_small->height));

    // Alpha 0 is fully visible and 255 invisible, and it changes by 0.1 per millisecond: after
    // 1000 ms it is 255 - 100 = 155, and after 2550 ms it is 0. State 1 holds until 5550, then
    // state 2 climbs back to 255 at 8100, where state 3 ends it.
    const struct {
        int ms;  // since the start
        int state;
        float alpha;
    } steps[] = {{1000, 0, 155}, {2540, 0, 1}, {2550, 1, 0},    {5540, 1, 0},
                 {5550, 2, 0},   {6550, 2, 100}, {8090, 2, 254}, {8100, 3, 255}};
    int t = 0;
    for (const auto& s : steps) {
        // t runs on from row to row, so a row adds only the time still missing. The sum of many
        // small float steps drifts a little, hence the tolerance below.
        for (; t < s.ms; t += 10)
            banner_update(10);
        EXPECT_EQ(game.banner_state, s.state) << "at " << s.ms << " ms";
        EXPECT_NEAR(game.banner_alpha, s.alpha, 0.05) << "at " << s.ms << " ms";
    }

    // Done: neither drawn nor erased.
    SDL_FillRect(screen, NULL, 0);
    banner_erase();
    banner_draw();
    EXPECT_EQ(sdl_rect_count(), 0);
    EXPECT_EQ(pixel_at(screen, game.banner_rect.x + 1, 12), 0u);
}

// The queue after one pass of the loop's erase and draw phases, in their order.
// Names longer than their room are cut and end in "...": the set's name inside the
// panel's lower box, the banner inside the board area.
TEST_F(PanelTest, LongNamesAreCutToTheirRoom)
{
    start_set(4, 5);
    snprintf(set.name, sizeof(set.name), "A Long Named Set For Friends 01");
    SDL_Surface* expected = copy_of(game.background);
    panel_draw_static();
    // The cut name has 21 characters, 168 pixels in the 8-pixel font; one more would take 176.
    write(font_small, expected, 540, 295, SFNT_HCENTER | SFNT_TOP, "A Long Named Set F...");
    EXPECT_TRUE(same_area(game.background, expected, 440, 295, 200, font_small->height));
    SDL_FreeSurface(expected);
    EXPECT_STREQ(set.name, "A Long Named Set For Friends 01") << "the set keeps its name";

    snprintf(chapters[0].name, sizeof(chapters[0].name), "The Garden Of Forking Paths And Hedges");
    snprintf(chapters[0].author, sizeof(chapters[0].author), "Somebody With A Long Name");
    game.chapter_id = 0;
    banner_start();
    // These 52 characters take 416 pixels, centred from x 12 to 428. The space after the colon is
    // dropped before the dots.
    EXPECT_STREQ(game.banner_text, "'The Garden Of Forking Paths And Hedges' (Author:...");
    EXPECT_GE(game.banner_rect.x, 10);
    EXPECT_LE(game.banner_rect.x + game.banner_rect.w, 430);


    // The 8-pixel font: the dots take 24 pixels of the room; a space before them goes too.
    const struct {
        const char* text;
        int max_w;
        const char* fitted;
    } cases[] = {{"Meadow", 48, "Meadow"},
                 {"Old Masonry Walls", 120, "Old Masonry..."},
                 {"Old Masonry Walls", 111, "Old Masonr..."},
                 {"Quarry", 23, ""}};
    // A room of 120 leaves 96 for text, 12 characters, of which the last is the space that goes. A
    // room of 111 leaves 87, so 10 whole characters. "Meadow" fills its 48 exactly and stays
    // uncut, and 23 is too little even for the dots, so the text becomes empty.
    for (const auto& c : cases) {
        char text[64];
        snprintf(text, sizeof(text), "%s", c.text);
        canvas_fit_text(font_small, text, sizeof(text), c.max_w);
        EXPECT_STREQ(text, c.fitted) << c.text << " in " << c.max_w;
    }
}

TEST_F(PanelTest, OneFrameQueuesExactlyTheRectanglesOfWhatMoves)
{
    start_set(1, 1);
    level.map[1][2].tile = TILE_TELEPORT_0;
    AnimTile tile = {1, 2, TILE_TELEPORT_0, &game.teleport_anim};
    game.anim_tiles = &tile;
    game.anim_tile_count = 1;
    select(0, 0);  // nothing to select: a marble is set up by hand
    game.sel_active = true;
    game.sel_marble = 2;
    // The half pixel is cut off in drawing, so mx below adds 3 and not 3.5.
    game.marble_x = (float)cell_px(2) + 3.5f;
    game.marble_y = (float)cell_py(3);
    particle_create(300, 200, 0.01f, 0, ssur_create(4, 4, 0));
    banner_start();
    int mx = cell_px(2) + 3, my = cell_py(3);
    int hw = font_white->height;
    SDL_Rect b = game.banner_rect;

    sdl_clear_rects();
    // The erase calls all come before the draw calls, since an erase after a draw would wipe
    // whatever overlaps it.
    board_erase_marble();
    board_erase_frame();
    panel_erase_time();
    panel_erase_status();
    particles_erase();
    banner_erase();
    board_draw_anim_tiles();
    board_draw_marble();
    board_draw_frame();
    panel_draw_time();
    panel_draw_status();
    particles_draw();
    banner_draw();
    // The erased frame starts at -5 with 41 pixels and the drawn one at -4 with 40, so both end at
    // mx + 36 and the extra pixel is on the left and top. The status line appears once, from its
    // erase, and the banner once, from its draw.
    EXPECT_EQ(queued(), (std::vector<std::string>{
                            rect_text(mx, my, 32, 32),               // marble
                            rect_text(mx - 5, my - 5, 41, 41),       // frame, one pixel more
                            rect_text(480, 105, 120, hw),            // time line
                            rect_text(455, 445, 170, 20),            // status line
                            rect_text(300, 200, 4, 4),               // particle
                            rect_text(cell_px(1), cell_py(2), 32, 32),  // animated tile
                            rect_text(mx, my, 32, 32),
                            rect_text(mx - 4, my - 4, 40, 40),
                            rect_text(480, 105, 160, hw),
                            rect_text(300, 200, 4, 4),
                            rect_text(b),
                        }));
    // The tile is a local variable, so the global pointer to it is cleared before the test returns
    // and leaves it dangling.
    game.anim_tiles = nullptr;
    game.anim_tile_count = 0;
}

}  // namespace
