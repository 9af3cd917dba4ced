// The game loop driven by real SDL events: taps and keys, the level changes, the profile.
#include "game/loop.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "core/globals.h"
#include "game/gamestate.h"
#include "game/setup.h"
#include "game_fixture.h"
#include "graphics/surface.h"
#include "leveldata/levelset.h"
#include "play_fixture.h"
#include "profiles/profile.h"
#include "profiles/progress.h"
#include "shell/config.h"
#include "shell/resources.h"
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

namespace {

// Whether the 12 x 12 area of picture at (px, py) shows the strip's area at (ix, iy), where
// the strip's black pixels are see-through.
bool shows(SDL_Surface* picture, int px, int py, SDL_Surface* strip, int ix, int iy)
{
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 12; x++) {
            Uint32 src = pixel_at(strip, ix + x, iy + y);
            if (src != 0 && src != pixel_at(picture, px + x, py + y))
                return false;
        }
    return true;
}

bool same_picture(SDL_Surface* a, SDL_Surface* b)
{
    if (a->w != b->w || a->h != b->h || a->format->BitsPerPixel != b->format->BitsPerPixel)
        return false;
    for (int y = 0; y < a->h; y++)
        if (memcmp((Uint8*)a->pixels + y * a->pitch, (Uint8*)b->pixels + y * b->pitch,
                   (size_t)(a->w * a->format->BytesPerPixel)) != 0)
            return false;
    return true;
}

SDL_Surface* copy_of_screen()
{
    SDL_Surface* c = ssur_create(screen->w, screen->h, 0);
    SDL_SetColorKey(c, 0, 0);
    SDL_BlitSurface(screen, NULL, c, NULL);
    return c;
}

// The lights of the Steps set's grid (two chapters of two levels), as "SOCX" for solved,
// open, closed and current, chapter by chapter.
std::string steps_lights()
{
    const int top = 290 + (175 - 2 * 12) / 2;
    const struct {
        char c;
        int x;
    } looks[] = {{'S', 0}, {'O', 12}, {'C', 24}, {'X', 36}};
    std::string seen;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) {
            char c = '?';
            for (const auto& look : looks)
                if (shows(game.background, 490 + 12 * j, top + 12 * i, img_lights, look.x, 0))
                    c = look.c;
            seen += c;
        }
    return seen;
}

// Every level set-up draws the panel from the record; the banner starts with the game and
// again when the chapter changes, but neither a restart nor the next level of the same
// chapter shows it again.
TEST_F(LoopTest, SetUpDrawsThePanelAndStartsTheBannerOnAChapterChangeOnly)
{
    choose_set("Steps");
    answer_results();
    Script s;
    s.push_back(check([] {
        EXPECT_EQ(game.banner_state, 0);
        EXPECT_STREQ(game.banner_text, "'First' (Author: Tests)");
        EXPECT_EQ(steps_lights(), "XOCC");
        // Level A's figure "01", 2 x 1, centred in the 130-pixel box at (475, 145).
        EXPECT_TRUE(shows(game.background, 475 + 53, 145 + 59, img_figure, 0, 0));
        EXPECT_TRUE(shows(game.background, 475 + 53 + 12, 145 + 59, img_figure, 0, 12));
    }));
    s.push_back(when([] { return game.banner_state == 3; }));
    s.push_back(push({key_up(SDLK_r), key_up(SDLK_r)}));  // restart, yes
    s.push_back(after_passes(2));
    s.push_back(check([] { EXPECT_EQ(game.banner_state, 3) << "a restart shows no banner"; }));
    solve_a_by_taps(s);
    s.push_back(when([] { return game.level_id == 1; }));
    s.push_back(check([] {
        EXPECT_EQ(game.banner_state, 3) << "the same chapter goes on without a banner";
        EXPECT_EQ(steps_lights(), "SXCC");
    }));
    s.push_back(tap_cell(1, 1));  // level B: 0 right
    s.push_back(tap_cell(2, 1));
    s.push_back(when([] { return game.chapter_id == 1; }));
    s.push_back(check([] {
        EXPECT_EQ(game.level_id, 0);
        EXPECT_NE(game.banner_state, 3);
        EXPECT_STREQ(game.banner_text, "'Second' (Author: Tests)");
        EXPECT_EQ(steps_lights(), "SSXO");
    }));
    s.push_back(quit_game());
    EXPECT_EQ(play(s), "");
}

// Tab saves the screen as the next free "snapshot_%i.bmp" of the current folder: the
// numbers start at 0 and go past files that are there, which are never touched.
TEST_F(LoopTest, TabSavesNumberedSnapshotsPastExistingFiles)
{
    struct Case {
        std::vector<int> existing, written;
    } cases[] = {{{}, {0, 1}}, {{0, 2}, {1, 3}}};
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    for (const Case& c : cases) {
        TempDir dir;
        auto name = [&dir](int n) { return dir.file("snapshot_" + std::to_string(n) + ".bmp"); };
        for (int n : c.existing)
            write_file(name(n), "keep");
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        choose_set("Steps");
        game.snapshot_count = 0;  // as in a new run
        Script s;
        s.push_back(release(SDLK_TAB));
        s.push_back(release(SDLK_TAB));
        s.push_back(after_passes(1));
        s.push_back(quit_game());
        EXPECT_EQ(play(s), "");
        ASSERT_EQ(chdir(cwd), 0);
        for (int n : c.existing)
            EXPECT_EQ(read_file(name(n)), "keep") << n;
        for (int n : c.written) {
            SDL_Surface* shot = SDL_LoadBMP(name(n).c_str());
            ASSERT_NE(shot, nullptr) << "snapshot " << n;
            EXPECT_EQ(shot->w, screen_w);
            EXPECT_EQ(shot->h, screen_h);
            SDL_FreeSurface(shot);
        }
        EXPECT_FALSE(file_exists(name(c.written.back() + 1)));
    }
}

// 'f' in the game and F in the pause flip the setting and the mode; the game's picture
// comes back unchanged, and the setting stays as the player left it after the game.
TEST_F(LoopTest, FullScreenKeysFlipTheModeAndKeepThePicture)
{
    choose_set("Steps");
    static SDL_Surface* before = nullptr;
    Script s;
    // Once the banner is gone nothing moves on a moves-limited level left alone.
    s.push_back(when([] { return game.banner_state == 3; }));
    s.push_back(check([] { before = copy_of_screen(); }));
    s.push_back(release(SDLK_f));
    s.push_back(after_passes(1));
    s.push_back(check([] {
        EXPECT_EQ(Config.fullscreen, 1);
        // The display's mode, not the picture's: scaled, the picture is a surface of its own.
        EXPECT_NE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN, 0u);
        EXPECT_TRUE(same_picture(screen, before)) << "the picture is kept across the mode change";
    }));
    s.push_back(release(SDLK_p));
    s.push_back(check([] {}));  // the pause is shown
    s.push_back(push({key_up(SDLK_f)}));
    s.push_back(check([] {
        EXPECT_EQ(Config.fullscreen, 0);
        EXPECT_EQ(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN, 0u);
        EXPECT_EQ(pixel_at(screen, 5, 5), 0u) << "the pause is shown again on black";
    }));
    s.push_back(push({key_up(SDLK_p)}));
    s.push_back(after_passes(1));
    s.push_back(check([] { EXPECT_TRUE(same_picture(screen, before)) << "after the pause"; }));
    s.push_back(release(SDLK_f));
    s.push_back(after_passes(1));
    s.push_back(quit_game());
    EXPECT_EQ(play(s), "");
    SDL_FreeSurface(before);
    before = nullptr;
    EXPECT_EQ(Config.fullscreen, 1) << "the last choice is the one the configuration keeps";
    Config.fullscreen = 0;
}

// Input that waited through the solved handling, a fade and the set-up of the next level
// is thrown away, except a request to close the window, which ends the game then.
TEST_F(LoopTest, InputPendingAcrossASetUpIsDroppedButAQuitIsKept)
{
    for (bool with_quit : {false, true}) {
        SCOPED_TRACE(with_quit ? "with a quit event" : "taps and keys only");
        choose_set("Steps");
        Config.dim_effect = 1;
        Config.animations = 0;
        Script s;
        // Solved before: no burst and no results screen to read the events.
        s.push_back(check([] { game.set_info->solved_flags[0] = 1; }));
        solve_a_by_taps(s);
        s.pop_back();
        Step last;
        last.make = [with_quit] {
            // The last tap of level A, then more pointer motion than the leg has passes (the
            // loop reads one event a pass), then a tap on level B's marble 0 and the key
            // that would move it right: these wait in the queue when level A is solved.
            std::vector<SDL_Event> events = {motion(cx(2), cy(1)), button_down(1, cx(2), cy(1)),
                                             button_up(1, cx(2), cy(1))};
            for (int i = 0; i < 80; i++)
                events.push_back(motion(5, 5 + i % 2));
            int bx, by;
            game_board_origin(6, 4, &bx, &by);
            int x = bx + cell_w + cell_w / 2, y = by + cell_h + cell_h / 2;
            for (const SDL_Event& e : {motion(x, y), button_down(1, x, y), button_up(1, x, y),
                                       key_up(SDLK_RIGHT)})
                events.push_back(e);
            if (with_quit)
                events.push_back(quit_event());
            return events;
        };
        s.push_back(last);
        if (!with_quit) {
            s.push_back(when([] { return game.level_id == 1; }));
            s.push_back(after_passes(5));
            s.push_back(check([] {
                EXPECT_FALSE(game.sel_active);
                EXPECT_EQ(game.level->map[1][1].marble, 0);
            }));
            s.push_back(quit_game());
        }
        remove(prfs.c_str());
        EXPECT_EQ(play(s), "");
        EXPECT_EQ(game.level_id, 1) << "the next level was set up";
        EXPECT_EQ(quit_requested, with_quit ? 1 : 0);
        EXPECT_TRUE(file_exists(prfs));
    }
}

}  // namespace
