// The change-only drawing of the game screen: the same scripted game drawn whole every pass
// and drawn by changes must show the same pixels after every pass, everything drawn must
// have been sent to the display, and a pass in which nothing changed sends nothing.
#include "game/scene.h"

#include <cstdlib>
#include <vector>

#include "core/globals.h"
#include "game/gamestate.h"
#include "game/particles.h"
#include "game/setup.h"
#include "game_fixture.h"
#include "leveldata/levelset.h"
#include "shell/config.h"
#include "support/display.h"
#include "support/testutil.h"

namespace {

class SceneTest : public GameTest {
protected:
    // Without a window system SDL draws the pointer into the screen itself.
    void SetUp() override
    {
        GameTest::SetUp();
        SDL_ShowCursor(SDL_DISABLE);
    }

    void TearDown() override
    {
        SDL_ShowCursor(SDL_ENABLE);
        scene_full_redraw = false;
        display::unwatch();
        GameTest::TearDown();
    }
};

// Arrows, teleports, two crumbling walls (the first before an arrow), a teleport under
// the first marble and a marble lying on a teleport (cell (9, 5)), 32 seconds on the clock.
Level busy_level()
{
    Level level = level_from_text({"aaaaaaaaaaa",  //
                                   "a0  r Ad  a",  //
                                   "ax        a",  //
                                   "a w    w  a",  //
                                   "a         a",  //
                                   "a1A      xa",  //
                                   "aaaaaaaaaaa"},
                                  {"0", "1"}, 32, TILE_EMPTY, '#');
    level.map[9][5].marble = 2;
    return level;
}

// What one run showed: the screen's fingerprint after every pass, and the first pass whose
// display copy was behind the screen.
struct Pictures {
    std::vector<uint64_t> screens;
    std::string unsent;
    std::string problem;
};

Pictures play_busy(bool full)
{
    LevelSet* set = GameTest::set_named("Clock");
    Level saved = set->chapters[0].levels[0];
    set->chapters[0].levels[0] = busy_level();
    GameTest::choose_set("Clock");
    scene_full_redraw = full;
    // Both runs start alike: the tile clocks run on from game to game, and the fragments
    // fly by rand.
    game_free();
    game_state_start_values();
    srand(7);

    Pictures run;
    bool watching = false;
    drive_each_pass([&run, &watching] {
        if (!watching) {
            // The first pass comes after the level's whole-screen update.
            display::watch();
            watching = true;
            return;
        }
        run.screens.push_back(display::screen_hash());
        std::string behind = display::differs_from_screen();
        if (run.unsent.empty() && !behind.empty())
            run.unsent = "after pass " + std::to_string(run.screens.size()) + ": " + behind;
    });
    auto right_of_marble = [] {
        return std::vector<SDL_Event>{
            motion(GameTest::cx(game.sel_x + 2), GameTest::cy(game.sel_y)),
            button_down(1, GameTest::cx(game.sel_x + 2), GameTest::cy(game.sel_y)),
            button_up(1, GameTest::cx(game.sel_x + 2), GameTest::cy(game.sel_y))};
    };
    Step move_right;
    move_right.make = right_of_marble;

    Script s;
    s.push_back(after_passes(20));             // the banner fading in
    s.push_back(GameTest::point_cell(4, 4));   // the pointer over the board
    s.push_back(push({motion(508, 377)}));     // over the panel's second light
    s.push_back(after_passes(5));
    s.push_back(GameTest::tap_cell(1, 1));     // selected beside the teleport below it
    s.push_back(after_passes(80));             // one-shot frame, then the looping one
    s.push_back(move_right);                   // over the arrow into the crumbling wall
    s.push_back(GameTest::until_rest());
    s.push_back(check([] { EXPECT_GT(particles.count, 0) << "the wall burst"; }));
    s.push_back(after_passes(100));            // fragments over the arrow beyond the wall
    s.push_back(move_right);                   // down the arrow, through a teleport
                                               // into a second wall, while the first
                                               // wall's fragments still fly
    s.push_back(GameTest::until_rest());
    s.push_back(check([] {
        EXPECT_EQ(game.sel_x, 2);
        EXPECT_EQ(game.sel_y, 4);
    }));
    s.push_back(after_passes(30));
    s.push_back(push({key_down(SDLK_p), key_up(SDLK_p), key_down(SDLK_p),
                      key_up(SDLK_p)}));       // the pause dialog, opened and closed
    s.push_back(after_passes(30));
    s.push_back(GameTest::tap_cell(6, 4, 3));  // deselected: back into the map
    s.push_back(when([] { return game.level->limit < 30000; }));  // the clock turns red
    s.push_back(when([] { return particles.count == 0; }));  // the fragments gone
    s.push_back(after_passes(40));
    s.push_back(GameTest::quit_game());
    run.problem = GameTest::play(s);
    set->chapters[0].levels[0] = saved;
    return run;
}

TEST_F(SceneTest, ChangeOnlyDrawingShowsWhatTheWholeRedrawShowsAfterEveryPass)
{
    Pictures whole = play_busy(true);
    ASSERT_EQ(whole.problem, "");
    EXPECT_EQ(whole.unsent, "");
    Pictures changes = play_busy(false);
    ASSERT_EQ(changes.problem, "");
    EXPECT_EQ(changes.unsent, "");
    ASSERT_EQ(changes.screens.size(), whole.screens.size());
    ASSERT_GT(whole.screens.size(), 500u);
    for (size_t i = 0; i < whole.screens.size(); i++)
        ASSERT_EQ(changes.screens[i], whole.screens[i]) << "the screens differ after pass " << i;
}

TEST_F(SceneTest, APassInWhichNothingChangedSendsNothing)
{
    choose_set("Steps");  // counts moves: no clock ticking
    int sent_while_idle = -1;
    bool watching = false;
    drive_each_pass([&watching] {
        if (!watching) {
            display::watch();
            watching = true;
        }
    });
    Script s;
    s.push_back(check([] { game.banner_state = 3; }));  // the banner gone at once
    s.push_back(after_passes(3));                       // and erased
    s.push_back(check([] { display::sends(); }));
    s.push_back(after_passes(100));
    // The pointer moving over the board with no marble selected changes nothing either.
    s.push_back(GameTest::point_cell(2, 2));
    s.push_back(GameTest::point_cell(3, 2));
    s.push_back(after_passes(100));
    s.push_back(check([&sent_while_idle] { sent_while_idle = display::sends(); }));
    s.push_back(GameTest::tap_cell(1, 1));  // a selection is drawn and sent again
    s.push_back(after_passes(2));
    s.push_back(check([] { EXPECT_GT(display::sends(), 0); }));
    s.push_back(GameTest::quit_game());
    ASSERT_EQ(play(s), "");
    EXPECT_EQ(sent_while_idle, 0);
}

}  // namespace
