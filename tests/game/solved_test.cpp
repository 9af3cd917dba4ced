// The solved level's burst and the results screen, with events queued beforehand the way
// a player's would arrive.
#include "game/solved.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "game/board.h"
#include "game/gamestate.h"
#include "game/particles.h"
#include "game/results.h"
#include "game/snapshot.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "play_fixture.h"
#include "shell/config.h"
#include "shell/resources.h"
#include "shell/video.h"
#include "support/testutil.h"

namespace {

// Tests queue their input before calling the code under test, so the SDL event queue and
// quit_requested are shared state that must be clean on both sides of each test. A key release
// left behind by one test would cut short the burst of the next.
class SolvedTest : public AssetTest {
protected:
    void SetUp() override
    {
        AssetTest::SetUp();
        drain();
        quit_requested = 0;
    }
    void TearDown() override
    {
        drain();
        quit_requested = 0;
        AssetTest::TearDown();
    }
    // Empties the queue by polling until SDL reports nothing left; the events themselves are
    // dropped.
    static void drain()
    {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
    // The level as the game shows it when the figure has just been formed.
    void solved_board(const std::vector<std::string>& map)
    {
        // The map must be loaded before it is drawn, and the screen is then copied from the
        // background so that both surfaces show the same board. The result of sounds() is dropped
        // on purpose: the call clears what was recorded so far, and the tests count only what the
        // sequence itself plays.
        start(map);
        board_draw_map();
        SDL_BlitSurface(game.background, NULL, screen, NULL);
        game.level_solved = true;
        sounds();
    }
};

void push_key_release(int sym)
{
    // Zeroing the event leaves the modifiers and the other key fields at 0. SDL_PushEvent copies
    // the event, so a local variable is enough.
    SDL_Event e = {};
    e.type = SDL_KEYUP;
    e.key.type = SDL_KEYUP;
    e.key.keysym.sym = (SDLKey)sym;
    SDL_PushEvent(&e);
}

// Only the type is set, so a mouse release pushed this way carries button 0 at position (0, 0).
void push(Uint8 type)
{
    SDL_Event e = {};
    e.type = type;
    SDL_PushEvent(&e);
}

int count_of(const std::vector<std::string>& names, const std::string& name)
{
    int n = 0;
    for (const std::string& s : names)
        n += s == name;
    return n;
}

// The marbles' cells column by column, shuffled by 5 x n swaps of two draws each.
std::vector<std::pair<int, int>> burst_order(const Level& level)
{
    // This has to use up rand() exactly as the sequence does, or the prediction fails: cells
    // gathered x first, then y, and two draws for each swap. Five marbles give 25 swaps and 50
    // draws. A board without marbles gives n = 0, the loop is skipped and no remainder by zero is
    // taken.
    std::vector<std::pair<int, int>> cells;
    for (int x = 0; x < level.map_w; x++)
        for (int y = 0; y < level.map_h; y++)
            if (level.map[x][y].marble != -1)
                cells.push_back({x, y});
    int n = (int)cells.size();
    for (int k = 0; k < 5 * n; k++) {
        // Separate statements fix which draw becomes i and which j; inside one call the order
        // would be up to the compiler.
        int i = rand() % n;
        int j = rand() % n;
        std::swap(cells[i], cells[j]);
    }
    return cells;
}

TEST_F(SolvedTest, WithoutAnimationsThereIsNoBurst)
{
    solved_board({"     ", " 1 2 ", "     "});
    // With the setting off the sequence has to leave the map, the particles and the sound list
    // untouched.
    Config.animations = 0;
    solved_sequence();
    EXPECT_EQ(level.map[1][1].marble, 1);
    EXPECT_EQ(level.map[3][1].marble, 2);
    EXPECT_EQ(particles.count, 0);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(SolvedTest, AKeyEndsTheBurstLeavingTheOtherMarblesOnTheBoard)
{
    solved_board({"  3  ", " 1 2 ", "   4 ", "5    "});
    // Seeded after the board is set up and again before the sequence, so that the prediction and
    // the real shuffle start from the same point of the random series.
    srand(1234);
    auto order = burst_order(level);
    srand(1234);
    push_key_release('a');
    solved_sequence();

    // The first burst ends the first frame: the last entry of the shuffled list.
    auto first = order.back();
    EXPECT_EQ(level.map[first.first][first.second].marble, -1);
    EXPECT_EQ(particles.count, 64);
    EXPECT_EQ(count_of(sounds(), "explode"), 1);
    // Covers every entry but the last, which is the marble that burst. Writing i + 1 on the left
    // avoids the wraparound that size() - 1 would give for an empty list.
    for (size_t i = 0; i + 1 < order.size(); i++) {
        auto c = order[i];
        int colour = level.map[c.first][c.second].marble;
        ASSERT_NE(colour, -1) << "still on the map: " << c.first << "," << c.second;
        // An offset of 16 pixels from the cell's corner samples the marble itself rather than the
        // floor around it.
        EXPECT_EQ(pixel_at(screen, cell_px(c.first) + 16, cell_py(c.second) + 16),
                  colour_of(screen, marble_rgb(colour, 0)));
    }
    EXPECT_EQ(pixel_at(game.background, cell_px(first.first) + 16, cell_py(first.second) + 16),
              colour_of(screen, FLOOR_RGB))
        << "the burst marble is gone from background";
    EXPECT_CURSOR("busy");
}

TEST_F(SolvedTest, TheBurstRunsUntilEveryMarbleHasBurstAndItsFragmentsHaveFaded)
{
    solved_board({"     ", " 1 2 ", "     "});
    select(1, 1);
    ASSERT_TRUE(game.sel_active);
    Uint32 begin = SDL_GetTicks();
    solved_sequence();
    Uint32 took = SDL_GetTicks() - begin;

    EXPECT_FALSE(game.sel_active) << "the selected marble went back into the map first";
    EXPECT_EQ(level.map[1][1].marble, -1);
    EXPECT_EQ(level.map[3][1].marble, -1);
    EXPECT_EQ(particles.count, 0);
    // Two explosions for two marbles show that the one selected beforehand burst as well.
    EXPECT_EQ(count_of(sounds(), "explode"), 2);
    // One burst at once, the second 250 ms later, then 2550 ms of fading: the clock is
    // the real one, and a frame that waits for it must not count its wait twice.
    EXPECT_GE(took, 250u + 2550u);
    // The accepted range is 2800 to 3799 ms; the spare second allows for slow frames.
    EXPECT_LT(took, 250u + 2550u + 1000u);
}

TEST_F(SolvedTest, TabSavesTheNextFreeSnapshotAndTheBurstGoesOn)
{
    TempDir dir;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // Snapshots are written to the current directory, so the test moves into a temporary one. With
    // snapshot_0.bmp already there and the counter at 0, the picture goes to snapshot_1.bmp and
    // the counter ends at 2.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    std::ofstream(dir.file("snapshot_0.bmp")) << "keep";
    game.snapshot_count = 0;

    solved_board({"     ", " 1 2 ", "     "});
    push_key_release(SDLK_TAB);
    // Queued behind Tab, this release ends the burst one frame later, before the second marble is
    // due at 250 ms, hence the single explosion below.
    push(SDL_MOUSEBUTTONUP);
    solved_sequence();
    // Goes back before the checks below, since a failing ASSERT returns at once and would leave
    // later tests in the temporary directory.
    ASSERT_EQ(chdir(cwd), 0);

    std::stringstream kept;
    kept << std::ifstream(dir.file("snapshot_0.bmp")).rdbuf();
    EXPECT_EQ(kept.str(), "keep") << "an existing file is never overwritten";
    SDL_Surface* shot = SDL_LoadBMP(dir.file("snapshot_1.bmp").c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, screen_w);
    EXPECT_EQ(shot->h, screen_h);
    SDL_FreeSurface(shot);
    EXPECT_EQ(game.snapshot_count, 2);
    std::vector<std::string> played = sounds();
    EXPECT_EQ(count_of(played, "click"), 1);
    EXPECT_EQ(count_of(played, "explode"), 1);
    SDL_Event left;
    EXPECT_EQ(SDL_PollEvent(&left), 0) << "Tab did not skip: the tap was read in the next frame";
}

TEST_F(SolvedTest, AQuitEventEndsTheBurst)
{
    solved_board({"     ", " 1 2 ", "     "});
    push(SDL_QUIT);
    solved_sequence();
    EXPECT_EQ(quit_requested, 1);
    EXPECT_EQ(count_of(sounds(), "explode"), 1);
}

TEST_F(SolvedTest, BonusesCountDownAtOnePointPerMillisecondEachWithATickPerFifty)
{
    ResultsCount count;
    // Level bonus 1000, move bonus 500, total 2000. Over the first 500 ms both bonuses pay, giving
    // 3000; over the next 500 ms only the level bonus does, giving 3500. The 1500 points gained
    // cross 30 fifties, one tick for each.
    results_count_start(&count, 1000, 500, 2000);
    int ticks = 0;
    for (int frame = 1; frame <= 100; frame++) {
        ticks += results_count_step(&count, 10);
        if (frame == 50) {
            EXPECT_EQ(count.move_bonus, 0) << "the move bonus runs out after 500 ms";
            EXPECT_EQ(count.level_bonus, 500);
            EXPECT_EQ((int)count.total, 3000) << "two points per millisecond so far";
        }
    }
    EXPECT_EQ(count.level_bonus, 0) << "the level bonus runs out after 1000 ms";
    EXPECT_EQ((int)count.total, 3500);
    EXPECT_EQ(ticks, 30);
    EXPECT_TRUE(results_count_done(&count));

    // A frame that passes two fifties ticks once; the end value is never overshot.
    const int frames[] = {120, 30, 2000};
    for (int ms : frames) {
        results_count_start(&count, 1000, 500, 0);
        int n = 0, previous = 0;
        while (!results_count_done(&count)) {
            bool tick = results_count_step(&count, ms);
            n += tick;
            // A tick is due when the total divided by 50 changes. With 120 ms frames the first
            // step goes from 0 to 240, passing four fifties with one tick; a 2000 ms frame pays
            // all 1500 points at once, again with one tick.
            EXPECT_EQ(tick, (int)count.total / 50 != previous / 50);
            previous = (int)count.total;
            ASSERT_LE((int)count.total, 1500);
        }
        EXPECT_EQ((int)count.total, 1500);
        EXPECT_LE(n, 30) << ms << " ms frames";
        EXPECT_GE(n, 1);
    }
}

TEST_F(SolvedTest, ResultsScreenDarkensTheBoardAndAQuitDoesNotEndIt)
{
    solved_board({"     ", " 1 2 ", "     "});
    profile.total_score = 4000;
    // The board's top-left wall cell lies outside the box behind the rows, its centre inside.
    SDL_FillRect(screen, NULL, colour_of(screen, {200, 160, 120}));
    SDL_BlitSurface(screen, NULL, game.background, NULL);
    push(SDL_QUIT);
    // The quit is read first and only sets the flag; the key release behind it lets the screen
    // end.
    push_key_release('x');
    results_show(1000, 500);

    EXPECT_EQ(quit_requested, 1);
    Rgb dark = rgb_at(game.background, 100, 100);
    EXPECT_NEAR(dark.r, 200 * 127 / 255, 8) << "half strength over the board";
    EXPECT_NEAR(dark.g, 160 * 127 / 255, 8);
    Rgb box = rgb_at(game.background, 320, 240);
    EXPECT_LT(box.r, dark.r / 2) << "darker behind the rows";
    EXPECT_EQ(count_of(sounds(), "explode"), 2);

    // The expected picture starts from the darkened background, so that the blended edges of the
    // letters match the screen pixel for pixel.
    SDL_Surface* expected = ssur_create(screen_w, screen_h, 0);
    SDL_SetColorKey(expected, 0, 0);
    SDL_BlitSurface(game.background, NULL, expected, NULL);
    // The alignment is state of the shared font, not an argument of sfnt_write, so it is set
    // before the labels are written.
    font_small->align = SFNT_LEFT | SFNT_TOP;
    // The rows stand centred over the board area, labels at x = 100 and numbers ending
    // at x = 340, so that neither they nor the box behind them reach the panel.
    sfnt_write(font_small, expected, 100, 200, "Level Bonus:", 0);
    sfnt_write(font_small, expected, 100, 220, "Move Bonus:", 0);
    sfnt_write(font_small, expected, 100, 250, "Total Score:", 0);
    for (int y = 195; y < 265; y++)
        for (int x = 90; x < 255; x++)
            ASSERT_EQ(pixel_at(screen, x, y), pixel_at(expected, x, y)) << x << "," << y;
    SDL_FreeSurface(expected);
    // Row 100 lies above the box and serves as the reference: the board was one flat colour, so a
    // box reaching panel_x would make these rows differ from it.
    for (int y = 186; y < 280; y++)
        ASSERT_EQ(pixel_at(game.background, panel_x, y), pixel_at(game.background, panel_x, 100))
            << "the box behind the rows reaches the panel at y " << y;
}

TEST_F(SolvedTest, ANumberQueuesTheRectangleLeftOfItsRightEdge)
{
    start({"    ", "    ", "    ", "    "});
    // With right alignment x = 440 is where the number ends, so the queued rectangle has to start
    // one text width to the left.
    font_small->align = SFNT_RIGHT | SFNT_TOP;
    results_draw_number(440, 220, 12345);
    ASSERT_EQ(sdl_rect_count(), 1);
    SDL_Rect r = sdl_rect_at(0);
    int w = sfnt_text_width(font_small, "12345");
    EXPECT_EQ(r.x, 440 - w);
    EXPECT_EQ(r.y, 220);
    EXPECT_EQ(r.w, w);
    EXPECT_EQ(r.h, font_small->height);
}

}  // namespace
