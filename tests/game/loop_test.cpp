// The game loop driven by real SDL events: taps and keys, the level changes, the profile.
#include "game/loop.h"

#include <SDL.h>

#include <cstdio>

#include "core/globals.h"
#include "game/gamestate.h"
#include "game/setup.h"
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

namespace {

Step with(std::function<std::vector<SDL_Event>()> make)
{
    Step s;
    s.make = std::move(make);
    return s;
}

TEST_F(LoopTest, KeysActOnReleaseAndOnlyWithASelection)
{
    choose_set("Steps");
    static int limit_at_start;
    Script s;
    s.push_back(check([] { limit_at_start = game.level->limit; }));
    s.push_back(push({key_down(SDLK_UP), key_up(SDLK_UP), key_up(Config.key_undo)}));
    s.push_back(after_passes(2));
    s.push_back(check([] {
        EXPECT_FALSE(game.sel_active);
        EXPECT_EQ(game.level->limit, limit_at_start) << "no key acts without a selection";
    }));
    s.push_back(tap_cell(3, 2));
    s.push_back(press(SDLK_UP));
    s.push_back(after_passes(3));
    s.push_back(check([] { EXPECT_FALSE(game.moving) << "a pressed key does nothing yet"; }));
    s.push_back(release(SDLK_UP));
    s.push_back(after_passes(1));
    s.push_back(check([] { EXPECT_TRUE(game.moving); }));
    // Another direction key during the leg ends it at once.
    s.push_back(release(SDLK_LEFT));
    s.push_back(after_passes(1));
    s.push_back(check([] {
        EXPECT_FALSE(game.moving);
        EXPECT_EQ(game.level->map[3][1].marble, -1) << "the marble is still the selected one";
        EXPECT_EQ((int)game.marble_y, game.board_y + cell_h);
        EXPECT_EQ(game.level->limit, limit_at_start - 1);
    }));
    // Undo gives the move back; a right tap at rest deselects.
    s.push_back(release(SDLK_F3));
    s.push_back(after_passes(1));
    s.push_back(check([] {
        EXPECT_EQ((int)game.marble_y, game.board_y + 2 * cell_h);
        EXPECT_EQ(game.level->limit, limit_at_start);
    }));
    s.push_back(tap_cell(0, 0, 3));
    s.push_back(after_passes(1));
    s.push_back(check([] {
        EXPECT_FALSE(game.sel_active);
        EXPECT_EQ(game.level->map[3][2].marble, 1);
    }));
    s.push_back(quit_game());
    Config.key_undo = SDLK_F3;
    EXPECT_EQ(play(s), "");
}

// Taps during a leg: the left button skips only in a moves-limited set; no other button
// deselects a moving marble.
TEST_F(LoopTest, TapsDuringALeg)
{
    struct Case {
        const char* set;
        int button;
        bool still_moving;
    } cases[] = {{"Steps", 1, false}, {"Clock", 1, true}, {"Steps", 3, true}, {"Clock", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " button " + std::to_string(c.button));
        choose_set(c.set);
        Script s;
        s.push_back(tap_cell(3, 2));
        s.push_back(tap_cell(3, 0));
        s.push_back(when([] { return game.moving; }));
        int button = c.button;
        s.push_back(with([button] { return std::vector<SDL_Event>{button_up(button, 600, 10)}; }));
        s.push_back(after_passes(1));
        bool moving = c.still_moving;
        s.push_back(check([moving] {
            EXPECT_EQ(game.moving, moving);
            EXPECT_TRUE(game.sel_active);
        }));
        s.push_back(until_rest());
        s.push_back(quit_game());
        EXPECT_EQ(play(s), "");
    }
}

// Running out of time sets the level up again; the pause and the questions cost nothing.
TEST_F(LoopTest, TimeOutRestartsAndQuestionsAreNotCharged)
{
    choose_set("Clock");
    static int before;
    Script s;
    s.push_back(after_passes(10));
    s.push_back(check([] { before = game.level->limit; }));
    // Twenty seconds in the pause, then ten in a refused restart question.
    s.push_back(push({key_up(SDLK_p)}));
    s.push_back(check([] {}));
    Step resume;
    resume.then = [] { drive_advance(20000); };
    resume.events = {key_up(SDLK_p)};
    s.push_back(resume);
    Step refuse;
    refuse.then = [] { drive_advance(10000); };
    refuse.events = {key_up(SDLK_r), key_down(SDLK_n), key_up(SDLK_n)};
    s.push_back(refuse);
    s.push_back(after_passes(2));
    s.push_back(check([] {
        EXPECT_GT(game.level->limit, before - 100) << "only the passes were charged";
        EXPECT_EQ(game.level_id, 0);
    }));
    // Level A has 10 s: 11000 ms. Break its marble out of place, then let time run out.
    s.push_back(tap_cell(3, 2));
    s.push_back(tap_cell(3, 0));
    s.push_back(until_rest());
    s.push_back(when([] { return game.level->map[3][2].marble == 1 && !game.sel_active; }));
    s.push_back(check([] {
        EXPECT_EQ(game.play_ms < 1000, true) << "a fresh level";
        EXPECT_GT(game.level->limit, 10000);
    }));
    s.push_back(quit_game());
    EXPECT_EQ(play(s), "");
}

TEST_F(LoopTest, ClosingTheWindowEndsTheGameWithTheProfileSaved)
{
    choose_set("Steps");
    Script s;
    s.push_back(tap_cell(3, 2));
    s.push_back(push({quit_event()}));
    EXPECT_EQ(play(s), "");
    EXPECT_EQ(quit_requested, 1);
    EXPECT_TRUE(file_exists(prfs));
}

// Quits that lie in the queue when the loop throws pending input away: at its start and
// after a level set-up. Each is kept; the game ends at once with the profile saved, and
// the taps and keys beside it do nothing.
TEST_F(LoopTest, AQuitAmongThePendingInputIsKeptAtTheStart)
{
    choose_set("Steps");
    quit_requested = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    static bool started;
    started = false;
    std::string result = drive({}, [] {
        if (!game_start())
            return;
        started = true;
        SDL_Event pending[] = {button_down(1, cx(3), cy(2)), button_up(1, cx(3), cy(2)),
                               quit_event(), key_up(SDLK_p)};
        for (SDL_Event& event : pending)
            SDL_PushEvent(&event);
        game_run();
    });
    EXPECT_EQ(result, "");
    ASSERT_TRUE(started);
    EXPECT_EQ(quit_requested, 1);
    EXPECT_EQ(drive_passes(), 0);
    EXPECT_FALSE(game.sel_active);
    EXPECT_TRUE(file_exists(prfs));
}

TEST_F(LoopTest, AQuitDuringALevelSetUpIsKept)
{
    choose_set("Steps");
    Script s;
    s.push_back(tap_cell(3, 2));  // a selection the set-up clears
    // The restart confirmed; a quit and the pause key wait behind the answer while the
    // level is set up again.
    s.push_back(push({key_up(SDLK_r), key_down(SDLK_y), key_up(SDLK_y), quit_event(),
                      key_up(SDLK_p)}));
    s.push_back(check([] { ADD_FAILURE() << "a pass ran after the set-up"; }));
    EXPECT_EQ(play(s), "the game ended at step 2 of 3");
    EXPECT_EQ(quit_requested, 1);
    EXPECT_FALSE(game.sel_active);
    EXPECT_EQ(game.level_id, 0);
    EXPECT_TRUE(file_exists(prfs));
}

}  // namespace
