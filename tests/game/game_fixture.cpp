// The loop tests' game: built data, small level sets, one profile.
#include "game_fixture.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "audio/sound.h"
#include "base/dynlist.h"
#include "core/globals.h"
#include "game/gamestate.h"
#include "game/loop.h"
#include "game/setup.h"
#include "leveldata/catalogue.h"
#include "leveldata/levelset.h"
#include "profiles/profile.h"
#include "shell/config.h"
#include "shell/resources.h"
#include "shell/video.h"
#include "support/testutil.h"

std::string GameTest::install;
std::string GameTest::prfs;

namespace {

// Lives from SetUpTestSuite to TearDownTestSuite, because the sets, links and profile file in it
// serve all tests of the suite.
TempDir* folder = nullptr;

// The sounds other suites of this binary made; the game's own replace them meanwhile.
Mix_Chunk* kept_sounds[8];
// The order pairs each slot with the same index in kept_sounds. A ninth sound needs both arrays
// and both loops of 8 extended.
Mix_Chunk** const sound_slots[8] = {&snd_teleport, &snd_select, &snd_stop,  &snd_click,
                                    &snd_explode,  &snd_alarm,  &snd_arrow, &snd_score};

// Level A: 1 up, then 0 right into it forms "01". Level B: 0 right forms it.
const char* const level_a = "<level>\nlimit=%d;\nmap_w=5;\nmap_h=4;\nfig_w=2;\nfig_h=1;\n"
                            "<figure>\n01;\n</figure>\n<map>\naaaaa;\na0  a;\na  1a;\naaaaa;\n"
                            "</map>\n</level>\n";
// The 0 at (1, 1) slides right until the 1 at (4, 1) stops it at (3, 1), which completes the
// figure in one move.
const char* const level_b = "<level>\nlimit=%d;\nmap_w=6;\nmap_h=4;\nfig_w=2;\nfig_h=1;\n"
                            "<figure>\n01;\n</figure>\n<map>\naaaaaa;\na0  1a;\na    a;\n"
                            "aaaaaa;\n</map>\n</level>\n";

// The form is used as a printf format, so it must contain exactly one %d, and a percent sign in a
// map would break it. Text beyond 511 characters would be cut off.
std::string level(const char* form, int limit)
{
    char text[512];
    snprintf(text, sizeof(text), form, limit);
    return text;
}

std::string chapter(const std::string& name, int open, const std::string& levels)
{
    return "<chapter>\nname=" + name + ";\nauthor=Tests;\ngfx_set=stone;\nopen=" +
           std::to_string(open) + ";\n" + levels + "</chapter>\n";
}

// The levels value is per chapter, not a total: Steps passes 2 for two chapters of two levels
// each.
std::string info(int levels, int chapters, const char* limit)
{
    return "<info>\nlevels=" + std::to_string(levels) + ";\nchapters=" +
           std::to_string(chapters) + ";\nlimit=" + limit + ";\n</info>\n";
}

void write_sets(const std::string& dir)
{
    make_dirs(dir + "/levels");
    // Two chapters of two levels, moves-limited.
    write_file(dir + "/levels/Steps",
               info(2, 2, "moves") + chapter("First", 1, level(level_a, 4) + level(level_b, 3)) +
                   chapter("Second", 0, level(level_b, 3) + level(level_a, 4)));
    // One chapter, time-limited: 10 seconds for A, 60 for B.
    write_file(dir + "/levels/Clock",
               info(2, 1, "time") + chapter("Timed", 1, level(level_a, 10) + level(level_b, 60)));
    // A set with an error in its second chapter (its level has no map).
    write_file(dir + "/levels/Broken",
               info(1, 2, "moves") + chapter("Good", 1, level(level_b, 3)) +
                   chapter("Bad", 0, "<level>\nlimit=3;\n</level>\n"));
    // An info block that cannot be read.
    write_file(dir + "/levels/Empty", "<info>\nlevels=x;\n</info>\n");
}

}  // namespace

// The order matters: the folder needs its sets and links before the scan and the loading read from
// it, and the other suites' sounds must be saved before res_load replaces them.
void GameTest::SetUpTestSuite()
{
    folder = new TempDir();
    install = folder->path();
    write_sets(install);
    ASSERT_EQ(symlink(PELLIX_BUILD_DIR "/gfx", (install + "/gfx").c_str()), 0);
    ASSERT_EQ(symlink(PELLIX_BUILD_DIR "/sounds", (install + "/sounds").c_str()), 0);
    snprintf(install_dir, sizeof(install_dir), "%s", install.c_str());
    // Another suite in the same binary may have started SDL already, with or without audio, so
    // each part is checked on its own.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER), 0);
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO))
        SDL_InitSubSystem(SDL_INIT_AUDIO);
    cfg_defaults();
    if (!audio_opened)
        audio_open();
    for (int i = 0; i < 8; i++)
        kept_sounds[i] = *sound_slots[i];
    sdl_setvideomode(screen_w, screen_h, 16, 0);
    // Captures what the scan and the loading print, and the text is then dropped to keep it out of
    // the test output.
    testing::internal::CaptureStdout();
    levelset_scan();
    res_load();
    testing::internal::GetCapturedStdout();
    prfs = install + "/pellix.prfs";
    // The profile file is placed in the temporary folder, so the tests do not write to a player's
    // own profiles.
    snprintf(profiles_path, sizeof(profiles_path), "%s", prfs.c_str());
}

void GameTest::TearDownTestSuite()
{
    game_free();
    res_free();
    levelset_free_names();
    // The kept sounds go back only after res_free, so that it deals with this suite's resources
    // and not with those of the other suites.
    for (int i = 0; i < 8; i++)
        *sound_slots[i] = kept_sounds[i];
    delete folder;
    folder = nullptr;
}

void GameTest::SetUp()
{
    // The defaults come first and the overrides after them, so a setting changed by one test does
    // not reach the next.
    cfg_defaults();
    Config.fullscreen = 0;
    Config.dim_effect = 0;
    Config.animations = 1;
    Config.difficulty = 1;
    Config.profile_index = 0;
    quit_requested = 0;
    // Removing the file and starting a new list leaves each test with one fresh profile, which
    // profile_index 0 selects.
    remove(prfs.c_str());
    dl_init(&profiles, DL_AUTODELETE, prf_free);
    prf_create("Tester");
    game_state_start_values();
    game_free();
}

void GameTest::TearDown()
{
    quit_requested = 0;
    game_free();
    dl_clear(&profiles);
    // The profiles were released with their list and the sets belong to levelset_list, so the
    // pointers in game are cleared rather than left for the next test.
    game.level_set = nullptr;
    game.profile = nullptr;
    game.set_info = nullptr;
}

// Returns the first match, still owned by levelset_list, or nullptr for an unknown name.
LevelSet* GameTest::set_named(const char* name)
{
    for (int i = 0; i < levelset_list.count; i++) {
        LevelSet* set = (LevelSet*)dl_get(&levelset_list, i);
        if (strcmp(set->name, name) == 0)
            return set;
    }
    return nullptr;
}

// An unknown name leaves the index as it was, so a misspelt one would play the set chosen before.
void GameTest::choose_set(const char* name)
{
    for (int i = 0; i < levelset_list.count; i++)
        if (strcmp(((LevelSet*)dl_get(&levelset_list, i))->name, name) == 0)
            Config.levelset_index = i;
}

std::string GameTest::play(const Script& script)
{
    quit_requested = 0;
    SDL_Event e;
    // Events left by an earlier run would be taken as this script's input, so the queue is emptied
    // first.
    while (SDL_PollEvent(&e)) {
    }
    return drive(script, [] {
        if (game_start())
            game_run();
    });
}

// Gives the pixel at the cell's middle: with cells 32 wide, column 2 is board_x + 64 + 16. It
// reads the board's position at the time of the call.
int GameTest::cx(int x) { return game.board_x + x * cell_w + cell_w / 2; }
int GameTest::cy(int y) { return game.board_y + y * cell_h + cell_h / 2; }

Step GameTest::point_cell(int x, int y)
{
    Step s;
    // x and y are captured by value, because the step runs long after this call has returned.
    s.make = [x, y] { return std::vector<SDL_Event>{motion(cx(x), cy(y))}; };
    return s;
}

Step GameTest::tap_cell(int x, int y, int button)
{
    // Positions are worked out when the step is due: the board may not be set up before.
    Step s;
    // The motion comes first so that the pointer is already over the cell when the button goes
    // down, and the release follows at the same point.
    s.make = [x, y, button] {
        return std::vector<SDL_Event>{motion(cx(x), cy(y)), button_down(button, cx(x), cy(y)),
                                      button_up(button, cx(x), cy(y))};
    };
    return s;
}

Step GameTest::until_rest()
{
    // The condition also holds before a move has begun, so this step only waits for a move that is
    // already under way.
    return when([] { return !game.moving; });
}

Step GameTest::press(int sym) { return push({key_down(sym)}); }
Step GameTest::release(int sym) { return push({key_up(sym)}); }

// Releasing Escape brings up the quit question, and y then answers it with yes.
Step GameTest::quit_game() { return push({key_up(SDLK_ESCAPE), key_down(SDLK_y), key_up(SDLK_y)}); }
