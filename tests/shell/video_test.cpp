// Video mode and update queue: clipping, capacity, full screen or window, icon, failures.
#include "shell/video.h"

#include <limits.h>
#include <stdlib.h>

#include <string>

#include "shell/config.h"
#include "shell/wmicon.h"

#include "core/globals.h"
#include "support/testutil.h"

namespace {

// Points install_dir at a fresh data folder; SDL video is started, no mode is set yet.
class VideoTest : public testing::Test {
protected:
    void SetUp() override
    {
        old_dir = install_dir;
        snprintf(install_dir, sizeof(install_dir), "%s", data.path().c_str());
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        Config.fullscreen = 1;
    }

    void TearDown() override
    {
        sdl_clear_rects();
        SDL_Quit();
        screen = NULL;
        snprintf(install_dir, sizeof(install_dir), "%s", old_dir.c_str());
    }

    void write_icon()
    {
        make_dirs(data.file("gfx"));
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 24, 0xFF0000, 0xFF00, 0xFF, 0);
        SDL_FillRect(s, NULL, SDL_MapRGB(s->format, 255, 255, 255));
        ASSERT_EQ(SDL_SaveBMP(s, data.file("gfx/win_icon.bmp").c_str()), 0);
        SDL_FreeSurface(s);
    }

    TempDir data;
    std::string old_dir;
};

bool same_rect(SDL_Rect a, SDL_Rect b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

TEST_F(VideoTest, RectanglesAreClippedToTheScreen)
{
    sdl_setvideomode(160, 120, 16, 0);
    struct Case {
        int x, y, w, h;
        bool stored;
        SDL_Rect clipped;
    };
    const Case cases[] = {
        {10, 20, 30, 40, true, {10, 20, 30, 40}},
        {-5, 10, 20, 10, true, {0, 10, 15, 10}},
        {10, -4, 10, 10, true, {10, 0, 10, 6}},
        {150, 10, 20, 10, true, {150, 10, 10, 10}},
        {10, 115, 10, 10, true, {10, 115, 10, 5}},
        {-10, -10, 500, 500, true, {0, 0, 160, 120}},
        {-20, 0, 20, 10, false, {}},
        {0, -10, 5, 10, false, {}},
        {160, 0, 5, 5, false, {}},
        {0, 120, 5, 5, false, {}},
        {5, 5, 0, 5, false, {}},
        {5, 5, -3, 5, false, {}},
        {INT_MAX - 1, 0, 10, 10, false, {}},
        {INT_MIN + 1, 0, INT_MAX, 10, false, {}},
    };
    for (const Case& c : cases) {
        sdl_clear_rects();
        sdl_add_rect(c.x, c.y, c.w, c.h);
        ASSERT_EQ(sdl_rect_count(), c.stored ? 1 : 0) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        if (c.stored) {
            EXPECT_TRUE(same_rect(sdl_rect_at(0), c.clipped)) << c.x << "," << c.y;
        }
    }
}

TEST_F(VideoTest, QueueHoldsTwoHundredThenMeansTheWholeScreen)
{
    sdl_setvideomode(160, 120, 16, 0);
    sdl_flush_rects();  // an empty queue flushes to nothing
    EXPECT_EQ(sdl_rect_count(), 0);
    for (int i = 0; i < MAX_RECTS; i++)
        sdl_add_rect(i % 160, 0, 1, 1);
    EXPECT_EQ(sdl_rect_count(), MAX_RECTS);
    EXPECT_TRUE(same_rect(sdl_rect_at(MAX_RECTS - 1), SDL_Rect{39, 0, 1, 1}));
    sdl_add_rect(5, 5, 5, 5);  // the 201st is dropped
    EXPECT_EQ(sdl_rect_count(), MAX_RECTS);
    EXPECT_TRUE(same_rect(sdl_rect_at(MAX_RECTS), SDL_Rect{0, 0, 0, 0}));
    sdl_flush_rects();
    EXPECT_EQ(sdl_rect_count(), 0);
    sdl_add_rect(5, 5, 5, 5);
    EXPECT_EQ(sdl_rect_count(), 1);
}

TEST_F(VideoTest, ConfigurationDecidesFullScreenOrWindow)
{
    struct Case {
        int fullscreen;
        Uint32 flags;
        bool full;
    };
    const Case cases[] = {
        {1, 0, true}, {1, SDL_FULLSCREEN, true}, {0, SDL_FULLSCREEN, false}, {0, 0, false}};
    for (const Case& c : cases) {
        Config.fullscreen = c.fullscreen;
        EXPECT_EQ(sdl_setvideomode(200, 100, 32, c.flags), 0);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->w, 200);
        EXPECT_EQ(screen->h, 100);
        EXPECT_EQ(screen->format->BitsPerPixel, 16);  // depth is not used
        // The display's surface carries the mode; the picture may be a surface of its own.
        SDL_Surface* shown = SDL_GetVideoSurface();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ((shown->flags & SDL_FULLSCREEN) != 0, c.full) << c.fullscreen << " " << c.flags;
    }
}

// The icon is looked for once per run, so each case runs in a fresh process.
TEST_F(VideoTest, IconIsLoadedOnceOnTheFirstModeChange)
{
    EXPECT_EXIT(
        {
            write_icon();
            sdl_setvideomode(64, 48, 16, 0);
            SDL_Surface* icon = sdl_window_icon();
            bool keyed = icon && (icon->flags & SDL_SRCCOLORKEY) &&
                         icon->format->colorkey == SDL_MapRGB(icon->format, 255, 255, 255);
            remove(data.file("gfx/win_icon.bmp").c_str());
            for (int i = 0; i < 3; i++)
                sdl_setvideomode(80 + i, 60, 16, 0);
            exit(keyed && sdl_window_icon() == icon ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            sdl_setvideomode(64, 48, 16, 0);  // no icon yet: skipped silently
            write_icon();
            sdl_setvideomode(80, 60, 16, 0);
            exit(sdl_window_icon() == NULL ? 0 : 2);
        },
        testing::ExitedWithCode(0), "^$");
    // A damaged icon the BMP loader half accepts (8 bits, no palette) is skipped too.
    EXPECT_EXIT(
        {
            make_dirs(data.file("gfx"));
            SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 8, 0, 0, 0, 0);
            SDL_SaveBMP(s, data.file("gfx/win_icon.bmp").c_str());
            SDL_FreeSurface(s);
            std::string bytes = read_file(data.file("gfx/win_icon.bmp"));
            bytes.replace(14, 4, bytes_of({0xFF, 0, 0xFF, 0}));
            bytes.replace(28, 2, bytes_of({0x08, 0x90}));
            write_file(data.file("gfx/win_icon.bmp"), bytes);
            sdl_setvideomode(64, 48, 16, 0);
            exit(sdl_window_icon() == NULL && screen ? 0 : 2);
        },
        testing::ExitedWithCode(0), "^$");
}

TEST_F(VideoTest, ModeThatCannotBeSetEndsTheProgram)
{
    EXPECT_EXIT(
        {
            SDL_Quit();
            setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
            sdl_setvideomode(64, 48, 16, 0);
        },
        testing::ExitedWithCode(1),
        "^ERR: sdl_setvideomode: [^\n]+\n$");
    // A mode the driver refuses is reported, tried anyway at 16 bits, and then fails.
    // (SDL 2 underneath reads 0 x 0 as the desktop's size and sets it.)
    if (SDL_VideoModeOK(0, 0, 16, SDL_FULLSCREEN) == 0) {
        EXPECT_EXIT(sdl_setvideomode(0, 0, 16, 0), testing::ExitedWithCode(1),
                    "^ERR: SDL_VideoModeOK says mode 0x0x16 is invalid...\n"
                    "trying to emulate with 16 bits depth\n"
                    "ERR: sdl_setvideomode: [^\n]+\n$");
    }
}

TEST_F(VideoTest, CapabilitiesAreSevenLines)
{
    sdl_setvideomode(64, 48, 16, 0);
    Captured c = capture([] { sdl_print_caps(); });
    // The dummy driver has none of these; its memory figure is the library's own.
    EXPECT_EQ(c.out,
              "video hardware capabilities:\n"
              "Hardware Surfaces: No\n"
              "HW_Blit (CC, A): No (No, No)\n"
              "SW_Blit (CC, A): No (No, No)\n"
              "HW_Fill: No\n"
              "Video Memory: " + std::to_string(SDL_GetVideoInfo()->video_mem) + "\n"
              "------\n");
    EXPECT_EQ(c.err, "");
}

// The values of the window manager's icon property: size, then ARGB, white see-through.
TEST_F(VideoTest, ModernIconValuesAreTheIconsPixelsWithItsKeySeeThrough)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 2, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    const Uint8 colours[6][3] = {{255, 255, 255}, {255, 0, 0}, {0, 128, 255},
                                 {1, 2, 3},       {255, 255, 254}, {255, 255, 255}};
    for (int i = 0; i < 6; i++) {
        SDL_Rect px = {(Sint16)(i % 3), (Sint16)(i / 3), 1, 1};
        SDL_FillRect(s, &px, SDL_MapRGB(s->format, colours[i][0], colours[i][1], colours[i][2]));
    }
    SDL_SetColorKey(s, SDL_SRCCOLORKEY, SDL_MapRGB(s->format, 255, 255, 255));
    unsigned long values[8];
    ASSERT_EQ(wmicon_pixels(s, values, 8), 8);
    const unsigned long expected[8] = {3, 2, 0x00FFFFFF, 0xFFFF0000, 0xFF0080FF,
                                       0xFF010203, 0xFFFFFFFE, 0x00FFFFFF};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(values[i], expected[i]) << i;
    EXPECT_EQ(wmicon_pixels(s, values, 7), 0);  // no room: nothing written
    EXPECT_EQ(wmicon_pixels(NULL, values, 8), 0);
    SDL_FreeSurface(s);
    // Without an X11 window (the dummy driver) the property is simply not written.
    sdl_setvideomode(64, 48, 16, 0);
    SDL_Surface* icon = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    EXPECT_EQ(wmicon_set(icon), 0);
    SDL_FreeSurface(icon);
}
