// The game loop driven by real SDL events: taps and keys, the level changes, the profile.
#include "game/loop.h"

#include <cstdio>

#include "core/globals.h"
#include "game/gamestate.h"
#include "game_fixture.h"
#include "leveldata/levelset.h"
#include "profiles/profile.h"
#include "profiles/progress.h"
#include "shell/config.h"
#include "support/testutil.h"

namespace {

class LoopTest : public GameTest {};

Profile* tester() { return (Profile*)dl_get(&profiles, 0); }

// Level A of a set by taps: 1 up, then 0 right into it.
void solve_a_by_taps(Script& s)
{
    s.push_back(GameTest::tap_cell(3, 2));  // select 1
    s.push_back(GameTest::tap_cell(3, 0));  // above it: up
    s.push_back(GameTest::until_rest());
    s.push_back(GameTest::tap_cell(1, 1));  // select 0
    s.push_back(GameTest::tap_cell(2, 1));  // right of it
}

// The results screen (shown for a first solution) and the burst wait for a key.
void answer_results()
{
    drive_on_wait([] { return std::vector<SDL_Event>{key_down(SDLK_SPACE), key_up(SDLK_SPACE)}; });
}

TEST_F(LoopTest, ALevelSolvedByTapsScoresOnceAndTheNextLevelFollows)
{
    choose_set("Steps");
    Script s;
    solve_a_by_taps(s);
    s.push_back(when([] { return game.level_id == 1; }));
    s.push_back(check([] {
        EXPECT_EQ(game.chapter_id, 0);
        EXPECT_FALSE(game.sel_active);
        // Normal, chapter 0, file limit 4: 6 moves, 4 left: 1000 + 4 x 50.
        EXPECT_EQ(tester()->total_score, 1200);
        EXPECT_EQ(tester()->levels_solved, 1);
        EXPECT_NE(game.set_info->solved_flags[0], 0);
        EXPECT_EQ(game.set_info->solved_flags[1], 0);
    }));
    s.push_back(quit_game());
    answer_results();
    EXPECT_EQ(play(s), "");
    EXPECT_TRUE(file_exists(prfs)) << "the profiles are saved when the game ends";

    // The same level again: the burst, but nothing more.
    Script again;
    solve_a_by_taps(again);
    again.push_back(when([] { return game.level_id == 1; }));
    again.push_back(check([] {
        EXPECT_EQ(tester()->total_score, 1200);
        EXPECT_EQ(tester()->levels_solved, 1);
    }));
    again.push_back(quit_game());
    EXPECT_EQ(play(again), "");
}

}  // namespace
