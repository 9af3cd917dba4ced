// The generated data through the game's own loaders on a 16-bit screen: every set is
// usable, every image and font loads, and the colour key does what the sprites expect.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "assetfiles.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "leveldata/gfxset.h"
#include "shell/config.h"

#include "core/globals.h"
#include "shell/video.h"
#include "support/testutil.h"

namespace {

// Each test gets a fresh SDL video session with install_dir pointing at the generated data. The
// game's loaders work on globals (install_dir, Config, screen), so SetUp must finish before
// anything is loaded, and TearDown puts the folder back for the tests that follow.
class LoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Headless even when run by hand, outside the test driver's environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // Saved before the first check that can fail: TearDown runs even when SetUp stops early,
        // and it would otherwise restore an empty path.
        old_dir_ = install_dir;
        std::snprintf(install_dir, sizeof(install_dir), "%s", data_dir().c_str());
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        Config.fullscreen = 0;
        sdl_setvideomode(640, 480, 16, 0);
        ASSERT_NE(screen, nullptr);
        // raw_at and the marble test read pixels as 16-bit values, so another depth would make
        // their results meaningless.
        ASSERT_EQ(screen->format->BitsPerPixel, 16);
    }
    void TearDown() override
    {
        SDL_Quit();
        // SDL_Quit frees the screen surface, so the pointer must not outlive it.
        screen = nullptr;
        std::snprintf(install_dir, sizeof(install_dir), "%s", old_dir_.c_str());
    }

    // Loads an image the way the game does, without ending the test on a failure.
    SDL_Surface* load(const char* file, std::string& err)
    {
        // Stays null when the load fails; whatever the loader printed as an error ends up in err.
        SDL_Surface* s = nullptr;
        err = capture([&] { s = ssur_load(file, SSUR_OPTIONAL); }).err;
        return s;
    }

private:
    std::string old_dir_;
};

// Reads one pixel in its stored 16-bit form, to compare with SDL_MapRGB values. Rows are pitch
// bytes apart, which can be more than two bytes for each pixel of the width.
Uint32 raw_at(SDL_Surface* s, int x, int y)
{
    return *reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 2);
}

TEST_F(LoaderTest, EveryGraphicsSetLoadsAndIsUsable)
{
    Captured c = capture([] { gfxset_load_all(); });
    EXPECT_EQ(c.err, "");
    // rfind with start 0 matches only at the very beginning, so this is a test for a prefix.
    EXPECT_EQ(c.out.rfind("loading graphics sets...\n", 0), 0u) << c.out;
    ASSERT_GE(gfxset_list.count, 3);
    // The whole output is rebuilt from the list, in list order, and compared exactly: any extra
    // line, or a set reported as other than ok, fails the test.
    std::string expected = "loading graphics sets...\n";
    for (int i = 0; i < gfxset_list.count; i++) {
        GfxSet* set = static_cast<GfxSet*>(dl_get(&gfxset_list, i));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->usable, 1) << set->name;
        EXPECT_NE(set->background, nullptr) << set->name;
        expected += std::string("'") + set->name + "'... \nok\n";
    }
    EXPECT_EQ(c.out, expected);
    // The list is global, so it is emptied here rather than left filled for the next test.
    dl_clear(&gfxset_list);
}

TEST_F(LoaderTest, SharedImagesLoadAndTheIconHasItsWhiteKey)
{
    for (const char* file : {"gfx/board.bmp", "gfx/lights.bmp", "gfx/marbles.bmp", "gfx/figure.bmp", "gfx/m_frame.bmp",
                             "gfx/m_sframe.bmp", "gfx/title.bmp", "gfx/logo.bmp"}) {
        std::string err;
        SDL_Surface* s = load(file, err);
        EXPECT_NE(s, nullptr) << file;
        EXPECT_EQ(err, "") << file;
        // A failed load leaves s null and the loop goes on; SDL_FreeSurface accepts null.
        SDL_FreeSurface(s);
    }
    SDL_Surface* icon = sdl_window_icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(icon->format->colorkey, SDL_MapRGB(icon->format, 255, 255, 255));
}

// Drawn over a grey floor, a marble leaves the floor at its corners and covers it in its
// middle, in every colour: the key works on the converted 16-bit pixels.
TEST_F(LoaderTest, MarblesDrawOverTheFloorWithTheirCornersSeeThrough)
{
    std::string err;
    SDL_Surface* marbles = load("gfx/marbles.bmp", err);
    ASSERT_NE(marbles, nullptr);
    SDL_Surface* floor = ssur_create(32, 32, 0);
    // The grey is mapped to the floor's own format, since rounding to 16 bits changes the value
    // that is later read back.
    Uint32 grey = SDL_MapRGB(floor->format, 128, 128, 128);
    for (int k = 0; k < 10; k++) {
        // Filling and blitting take no surface: they act on the destination and source set before
        // them, so these calls must keep their order. The floor is painted afresh for each colour,
        // or the previous marble would still show.
        ssur_dest(floor, 0, 0, 32, 32);
        ssur_fill(grey);
        ssur_dest(floor, 0, 0, 32, 32);
        ssur_source(marbles, 0, k * 32);
        ssur_blit();
        // Pixels may only be read under the lock, and it must be released before the next round
        // blits again.
        SDL_LockSurface(floor);
        EXPECT_EQ(raw_at(floor, 0, 0), grey) << "colour " << k;
        EXPECT_EQ(raw_at(floor, 31, 31), grey) << "colour " << k;
        int covered = 0;
        for (int y = 8; y < 24; y++)
            for (int x = 8; x < 24; x++)
                covered += raw_at(floor, x, y) != grey;
        // Over 200 of the 256 middle pixels, not all of them: a marble pixel that happens to equal
        // the grey counts as uncovered.
        EXPECT_GT(covered, 200) << "colour " << k;
        SDL_UnlockSurface(floor);
    }
    SDL_FreeSurface(floor);
    SDL_FreeSurface(marbles);
}

TEST_F(LoaderTest, FontsLoadWithEveryCharacter)
{
    struct Case {
        const char* file;
        int width;
    } cases[] = {{"gfx/f_small.bmp", 8}, {"gfx/f_white.bmp", 10}, {"gfx/f_red.bmp", 10}, {"gfx/f_yellow.bmp", 10}};
    for (const Case& c : cases) {
        Font* f = nullptr;
        Captured out = capture([&] { f = sfnt_load_fixed(c.file, c.width); });
        ASSERT_NE(f, nullptr) << c.file;
        EXPECT_EQ(out.err, "") << c.file;
        // A fixed font has 96 cells of equal width in one row: 768 pixels at width 8, and a text
        // of five characters measures 40.
        EXPECT_EQ(f->surface->w, 96 * c.width) << c.file;
        EXPECT_EQ(f->height, f->surface->h) << c.file;
        EXPECT_EQ(sfnt_text_width(f, "Time:"), 5 * c.width) << c.file;
        sfnt_free(f);
    }
    Font* tiny = nullptr;
    Captured out = capture([&] { tiny = sfnt_load("gfx/tiny.sdlfnt"); });
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(tiny->first, 32);
    EXPECT_EQ(tiny->count, 96);
    for (int code = 32; code < 128; code++)
        EXPECT_EQ(tiny->present[code], 1) << code;
    // offsets and widths count from the first character, so entry 95 is code 127. The last glyph
    // must end exactly at the right edge of the picture.
    EXPECT_EQ(tiny->offsets[95] + tiny->widths[95], tiny->surface->w);
    EXPECT_GT(sfnt_text_width(tiny, " "), 0);
    sfnt_free(tiny);
}

}  // namespace
