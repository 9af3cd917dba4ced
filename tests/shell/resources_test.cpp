// Shared resources, loaded from the game's own data beside the build: what res_load
// makes, the messages without a sound device, and a res_free that leaves nothing behind.
#include "shell/resources.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>

#include <SDL.h>

#include "audio/sound.h"
#include "base/dynlist.h"
#include "game/gamestate.h"
#include "game/particles.h"
#include "graphics/font.h"
#include "leveldata/catalogue.h"
#include "leveldata/gfxset.h"
#include "shell/config.h"

#include "core/globals.h"
#include "shell/video.h"
#include "support/screentest.h"
#include "support/testutil.h"

namespace {

// In the order in which res_load loads them; the test without a device compares its messages in
// this order.
const char* const sound_names[] = {"teleport.wav", "select.wav", "stop.wav",  "click.wav",
                                   "explode.wav",  "alarm.wav",  "arrow.wav", "score.wav"};

// A data folder of the generated images and sounds beside the build, with one small
// level set of the end-to-end tests; sounds listed in `without` are left out.
class ResourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // The configuration is filled before the video mode is set, because the mode depends on
        // Config.fullscreen, forced to a window here.
        cfg_defaults();
        Config.fullscreen = 0;
        sdl_setvideomode(640, 480, 16, 0);
        // The images are reached through a link, but levels is a real folder, so that it holds the
        // one trial set and the scan finds exactly one.
        ASSERT_EQ(symlink(PELLIX_BUILD_DIR "/gfx", data.file("gfx").c_str()), 0);
        make_dirs(data.file("levels"));
        write_file(data.file("levels/trial"),
                   read_file(PELLIX_SOURCE_DIR "/tests/e2e/levels/trial"));
        snprintf(install_dir, sizeof(install_dir), "%s", data.path().c_str());
    }

    // Kept out of SetUp so that a test can choose which files exist before it loads. Called
    // without an argument it copies all eight sounds.
    void make_sounds(const std::string& without = "")
    {
        make_dirs(data.file("sounds"));
        for (const char* name : sound_names)
            if (name != without)
                write_file(data.file(std::string("sounds/") + name),
                           read_file(std::string(PELLIX_BUILD_DIR "/sounds/") + name));
    }

    // The level sets are scanned first and the output of that step is dropped, so load_err holds
    // the error text of res_load alone.
    void load()
    {
        capture([] { levelset_scan(); });
        Captured c = capture([] { res_load(); });
        load_err = c.err;
    }

    TempDir data;
    std::string load_err;

    // Also runs after a failed ASSERT. Sound and level names are released before SDL_Quit, and
    // screen is cleared because its surface is gone afterwards. The data folder, a member of the
    // fixture, is still there at this point.
    void TearDown() override
    {
        audio_close();
        levelset_free_names();
        SDL_Quit();
        screen = NULL;
    }
};

// Holds the addresses of the sound variables and not their values, so one table shows what they
// point to both after loading and after freeing.
Mix_Chunk* const* chunk_table[] = {&snd_teleport, &snd_select, &snd_stop,  &snd_click,
                                    &snd_explode,  &snd_alarm,  &snd_arrow, &snd_score};

TEST_F(ResourcesTest, LoadsEverythingAndFreesItAll)
{
    make_sounds();
    // The driver is read from the environment when the device is opened, so it has to be set
    // before audio_open; the dummy one needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    capture([] { audio_open(); });
    ASSERT_EQ(audio_opened, 1);
    // Junk in the whole record shows that the start values checked below are really written by
    // res_load and are not zeros that happened to be there.
    memset(&game, 0x5a, sizeof(game));
    load();
    EXPECT_EQ(load_err, "");

    for (SDL_Surface* s : {img_board, img_lights, img_marbles, img_figure, img_frame, img_sframe})
        ASSERT_NE(s, nullptr);
    EXPECT_EQ(img_board->flags & SDL_SRCCOLORKEY, 0u) << "the panel is drawn opaque";
    EXPECT_NE(img_marbles->flags & SDL_SRCCOLORKEY, 0u);
    ASSERT_NE(font_small, nullptr);
    ASSERT_NE(font_white, nullptr);
    ASSERT_NE(font_red, nullptr);
    EXPECT_EQ(font_small->widths[0], 8);
    EXPECT_EQ(font_white->widths[0], 10);
    EXPECT_EQ(levelset_list.count, 1);
    EXPECT_GT(gfxset_list.count, 0);
    EXPECT_EQ(particles.count, 0);
    EXPECT_EQ(particles.destroy, &particle_free);

    // The game values were given their start values.
    EXPECT_EQ(game.background, nullptr);
    EXPECT_EQ(game.level, nullptr);
    EXPECT_FLOAT_EQ(game.marble_speed, 0.15f);
    EXPECT_EQ(game.undo_x, -1);
    EXPECT_EQ(game.frame_anim.w, 40);

    // Where this SDL makes no cursors the game goes on with none.
    bool cursors = sdl_makes_cursors();
    if (cursors) {
        EXPECT_NE(cursor_default, nullptr);
    }
    SDL_Cursor* made[] = {cursor_up,   cursor_down,   cursor_left,
                          cursor_right, cursor_select, cursor_busy};
    // The list is built after loading, so it holds the finished pointers; where SDL makes no
    // cursors they are not examined.
    for (SDL_Cursor* cur : made) {
        if (!cursors)
            break;
        ASSERT_NE(cur, nullptr);
        EXPECT_NE(cur, cursor_default);
        EXPECT_EQ(cur->hot_x, 8);
        EXPECT_EQ(cur->hot_y, 8);
    }
    for (Mix_Chunk* const* chunk : chunk_table)
        EXPECT_NE(*chunk, nullptr);

    // A cursor still shown at shutdown is handed back to SDL's own first.
    SDL_SetCursor(cursor_busy);
    // Stands for the tiles of a loaded level. res_free releases this array and clears the pointer,
    // so the block has to come from malloc.
    game.anim_tiles = (AnimTile*)malloc(sizeof(AnimTile) * 3);
    game.anim_tile_count = 3;
    res_free();
    EXPECT_EQ(SDL_GetCursor(), cursor_default);
    // The variables are read again here; after the release they must be null, which is what lets
    // the second res_free below find nothing to do.
    for (SDL_Surface* s : {img_board, img_lights, img_marbles, img_figure, img_frame, img_sframe})
        EXPECT_EQ(s, nullptr);
    EXPECT_EQ(font_small, nullptr);
    EXPECT_EQ(cursor_up, nullptr);
    EXPECT_EQ(cursor_busy, nullptr);
    EXPECT_EQ(game.anim_tiles, nullptr);
    for (Mix_Chunk* const* chunk : chunk_table)
        EXPECT_EQ(*chunk, nullptr);
    EXPECT_EQ(levelset_list.count, 0);
    EXPECT_EQ(gfxset_list.count, 0);

    res_free();  // nothing is released twice
}

TEST_F(ResourcesTest, WithoutADeviceEachSoundIsReportedInTableOrder)
{
    make_sounds();
    // The sound files are all present, so the missing device is the one reason left for the loads
    // to fail.
    audio_opened = 0;
    load();
    std::string expected;
    for (const char* name : sound_names)
        expected += std::string("sound_chunk_load: cannot load WAV '") + name +
                    "' as audio device isn't initated properly\n";
    EXPECT_EQ(load_err, expected);
    for (Mix_Chunk* const* chunk : chunk_table)
        EXPECT_EQ(*chunk, nullptr);
    // With all the sound pointers null, res_free still has to release the images, fonts and lists.
    res_free();
}

TEST_F(ResourcesTest, MissingSoundFileIsReportedAndTheOthersLoad)
{
    make_sounds("alarm.wav");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    capture([] { audio_open(); });
    ASSERT_EQ(audio_opened, 1);
    load();
    // The text after the colon is the library's own reason, so just the start of the message is
    // compared; rfind with position 0 checks for a prefix.
    std::string head = "chunk_load: couldn't load WAV '" + data.path() + "/sounds/alarm.wav': ";
    EXPECT_EQ(load_err.rfind(head, 0), 0u) << load_err;
    // One line break means one message: the other seven sounds were loaded without complaint.
    EXPECT_EQ(std::count(load_err.begin(), load_err.end(), '\n'), 1);
    EXPECT_EQ(snd_alarm, nullptr);
    // The arrow sound comes straight after the alarm in the table, so loading went on past the
    // failure.
    EXPECT_NE(snd_arrow, nullptr);
    EXPECT_NE(snd_teleport, nullptr);
    res_free();
}

}  // namespace
