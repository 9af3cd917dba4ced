// The display under the picture: the scaled copy of changed rectangles, the modes for a
// window and for the whole desktop, and the pointer's way back to the picture.
#include "shell/display.h"

#include <string>

#include "shell/config.h"
#include "shell/video.h"

#include "core/globals.h"
#include "support/testutil.h"

namespace {

// A 16-bit 5-6-5 picture whose every pixel differs from its neighbours.
SDL_Surface* pattern(int w, int h)
{
    // The masks give five bits to red, six to green and five to blue, with no alpha, the same
    // layout as the 16-bit targets below.
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
    // Rows are found through pitch, since SDL may pad them. At 16 by 12 the largest value is
    // 0x1234 + 15 * 2049 + 11 * 97 = 36462, which fits 16 bits, and as 11 * 97 is less than 2049
    // no two pixels are equal.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            ((Uint16*)((Uint8*)s->pixels + y * s->pitch))[x] = (Uint16)(0x1234 + x * 2049 + y * 97);
    return s;
}

// Reads the stored pixel value for two or four bytes a pixel; other depths would be read as four
// bytes and come out wrong.
Uint32 raw(SDL_Surface* s, int x, int y)
{
    Uint8* p = (Uint8*)s->pixels + y * s->pitch + x * s->format->BytesPerPixel;
    return s->format->BytesPerPixel == 2 ? *(Uint16*)p : *(Uint32*)p;
}

// Expands a pixel to eight bits a channel, so that pixels of a 16-bit picture and a 32-bit screen
// can be compared as text.
std::string rgb(SDL_Surface* s, int x, int y)
{
    Uint8 r, g, b;
    SDL_GetRGB(raw(s, x, y), s->format, &r, &g, &b);
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}

// The right and bottom edges are outside, so a rectangle of width 0 contains no pixel. The case
// that lies outside the picture relies on this.
bool inside(SDL_Rect r, int x, int y)
{
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

class DisplayTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_SetEventFilter(disp_event_filter);
    }

    // The factor, the desktop size and the queued rectangles outlive a single test and are put
    // back here. The display is released while SDL is still running, and screen is cleared because
    // its surface does not survive SDL_Quit.
    void TearDown() override
    {
        sdl_clear_rects();
        disp_release();
        disp_set_scale(0);
        disp_set_desktop(0, 0);
        SDL_Quit();
        screen = NULL;
    }
};

}  // namespace

TEST_F(DisplayTest, ScaledCopyCoversOnlyItsRectangleNearestNeighbour)
{
    struct Case {
        const char* name;
        int scale, off_x, off_y, dst_bpp, dst_w, dst_h;
        SDL_Rect rect;
        SDL_Rect covered;
    };
    // rect is in picture pixels, covered in screen pixels. Centred case: x = 1 * 2 + 7 = 9 and y =
    // 1 * 2 + 5 = 7, size 4 by 6. Cut at the picture: columns -2 to 1 shrink to 0 and 1, rows 10
    // to 14 to 10 and 11, giving {0, 20, 4, 4}. Cut at the screen: columns 16 to 23 stop at width
    // 20, leaving 4.
    const Case cases[] = {
        {"factor 1, same format", 1, 0, 0, 16, 16, 12, {3, 2, 5, 4}, {3, 2, 5, 4}},
        {"factor 2", 2, 0, 0, 16, 32, 24, {3, 2, 5, 4}, {6, 4, 10, 8}},
        {"factor 3 into 32 bits", 3, 0, 0, 32, 48, 36, {0, 0, 16, 12}, {0, 0, 48, 36}},
        {"centred on a larger screen", 2, 7, 5, 32, 46, 34, {1, 1, 2, 3}, {9, 7, 4, 6}},
        {"cut at the picture's edges", 2, 0, 0, 16, 32, 24, {-2, 10, 4, 5}, {0, 20, 4, 4}},
        {"cut at the screen's edge", 2, 0, 0, 32, 20, 24, {8, 0, 4, 1}, {16, 0, 4, 2}},
        {"outside the picture", 2, 0, 0, 16, 32, 24, {16, 0, 4, 4}, {0, 0, 0, 0}},
    };
    SDL_Surface* picture = pattern(16, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* dst = c.dst_bpp == 16
                               ? SDL_CreateRGBSurface(SDL_SWSURFACE, c.dst_w, c.dst_h, 16, 0xF800,
                                                      0x07E0, 0x001F, 0)
                               : SDL_CreateRGBSurface(SDL_SWSURFACE, c.dst_w, c.dst_h, 32,
                                                      0xFF0000, 0xFF00, 0xFF, 0);
        // A colour the pattern does not contain: in 5-6-5 it packs to 0x07C0, below the pattern's
        // lowest value 0x1234. A stray copy outside the rectangle therefore shows up.
        const Uint32 untouched = SDL_MapRGB(dst->format, 1, 250, 3);
        SDL_FillRect(dst, NULL, untouched);
        SDL_Rect out = disp_scale_rect(picture, c.rect, dst, c.scale, c.off_x, c.off_y);
        EXPECT_EQ(out.x, c.covered.x);
        EXPECT_EQ(out.y, c.covered.y);
        EXPECT_EQ(out.w, c.covered.w);
        EXPECT_EQ(out.h, c.covered.h);
        // Wrong pixels are counted and checked once, so a broken copy gives one failure per case
        // and not one per pixel.
        int wrong = 0;
        for (int y = 0; y < c.dst_h; y++) {
            for (int x = 0; x < c.dst_w; x++) {
                bool in = inside(c.covered, x, y);
                // Whole-number division picks the source pixel: at factor 3 with no offset, screen
                // columns 3, 4 and 5 all come from picture column 1.
                if (in && rgb(dst, x, y) != rgb(picture, (x - c.off_x) / c.scale,
                                                (y - c.off_y) / c.scale))
                    wrong++;
                if (!in && raw(dst, x, y) != untouched)
                    wrong++;
            }
        }
        EXPECT_EQ(wrong, 0);
        SDL_FreeSurface(dst);
    }
    SDL_FreeSurface(picture);
}

TEST_F(DisplayTest, FittingFactorLeavesRoomOnADesktop)
{
    struct Case {
        int desk_w, desk_h;
        bool roomy;
        int scale;
    };
    // The factor is the smaller of the two whole quotients, kept between 1 and 8. 1280x1024 gives
    // 2 and 2, so 2 on a full screen, but a roomy window may not fill the desktop's width and
    // drops to 1. 2560x1440 gives 4 and 3; three times 480 is the full height, so a window gets 2.
    const Case cases[] = {
        {1920, 1080, true, 2}, {1920, 1080, false, 2}, {1366, 768, true, 1},
        {1280, 1024, true, 1}, {1280, 1024, false, 2}, {2560, 1440, true, 2},
        {3840, 2160, true, 4}, {7680, 4320, true, 8}, {20000, 20000, true, 8},
        {0, 0, true, 1},       {600, 400, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(disp_fit_scale(640, 480, c.desk_w, c.desk_h, c.roomy), c.scale)
            << c.desk_w << "x" << c.desk_h << (c.roomy ? " window" : " full screen");
}

// Each mode as the game sets it, then one changed rectangle through the update queue.
TEST_F(DisplayTest, ModesShowTheChangedRectanglesWhereThePictureSits)
{
    struct Case {
        const char* name;
        int desk_w, desk_h, fullscreen, scale_asked;
        int out_w, out_h, scale, off_x, off_y;
    };
    // A scale_asked of 0 leaves the choice to the display code, while an explicit 3 is kept even
    // though 1440 rows exceed the 1080 of the desktop. Offsets are half the space left over: (1920
    // - 1280) / 2 = 320 and (1080 - 960) / 2 = 60.
    const Case cases[] = {
        {"desktop unknown: as it always was", 0, 0, 0, 0, 640, 480, 1, 0, 0},
        {"small desktop: a plain window", 1366, 768, 0, 0, 640, 480, 1, 0, 0},
        {"1080p: twice the size", 1920, 1080, 0, 0, 1280, 960, 2, 0, 0},
        {"factor asked for", 1920, 1080, 0, 3, 1920, 1440, 3, 0, 0},
        {"full screen at the desktop's size", 1920, 1080, 1, 0, 1920, 1080, 2, 320, 60},
        {"full screen, taller desktop", 1280, 1024, 1, 0, 1280, 1024, 2, 0, 32},
        {"full screen, factor 1 asked for", 1920, 1080, 1, 1, 1920, 1080, 1, 640, 300},
        {"full screen on a desktop too small", 600, 400, 1, 0, 640, 480, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Desktop size, factor and Config.fullscreen go in before the mode is set, since the
        // resulting mode depends on all three.
        disp_set_desktop(c.desk_w, c.desk_h);
        disp_set_scale(c.scale_asked);
        Config.fullscreen = c.fullscreen;
        sdl_setvideomode(640, 480, 16, 0);
        ASSERT_NE(screen, nullptr);
        // The game draws on screen, which stays 640x480 at 16 bits; shown is the surface SDL
        // displays. They are the same surface when no scaling or centring is needed.
        SDL_Surface* shown = SDL_GetVideoSurface();
        EXPECT_EQ(screen->w, 640);
        EXPECT_EQ(screen->h, 480);
        EXPECT_EQ(screen->format->BitsPerPixel, 16);
        EXPECT_EQ(shown->w, c.out_w);
        EXPECT_EQ(shown->h, c.out_h);
        EXPECT_EQ((shown->flags & SDL_FULLSCREEN) != 0, c.fullscreen != 0);
        DispGeometry g = disp_current();
        EXPECT_EQ(g.scale, c.scale);
        EXPECT_EQ(g.off_x, c.off_x);
        EXPECT_EQ(g.off_y, c.off_y);
        bool direct = c.out_w == 640 && c.out_h == 480;
        EXPECT_EQ(screen == shown, direct) << "a window at 1:1 needs no copy of its own";
        if (direct)
            continue;

        // The whole picture changes, but only one rectangle is queued: only it is shown.
        SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 255, 255, 255));
        SDL_Rect changed = {100, 50, 3, 2};
        SDL_FillRect(screen, &changed, SDL_MapRGB(screen->format, 255, 0, 0));
        sdl_add_rect(100, 50, 3, 2);
        sdl_flush_rects();
        int s = c.scale;
        // First and last pixel of the scaled rectangle, then the first one past its right and
        // bottom edges. At factor 2 without offset it covers columns 200 to 205, so column 206
        // must still be black although the picture is white there.
        EXPECT_EQ(rgb(shown, c.off_x + 100 * s, c.off_y + 50 * s), "255,0,0");
        EXPECT_EQ(rgb(shown, c.off_x + 103 * s - 1, c.off_y + 52 * s - 1), "255,0,0");
        EXPECT_EQ(rgb(shown, c.off_x + 103 * s, c.off_y + 50 * s), "0,0,0");
        EXPECT_EQ(rgb(shown, c.off_x + 100 * s, c.off_y + 52 * s), "0,0,0");
        // Without a left border, off_x - 1 would lie outside the surface.
        if (c.off_x > 0) {
            EXPECT_EQ(rgb(shown, c.off_x - 1, c.off_y + 50 * s), "0,0,0");
        }

        // A full queue, and the screens that redraw everything, show the whole picture.
        disp_update_all();
        EXPECT_EQ(rgb(shown, c.off_x, c.off_y), "255,255,255");
        EXPECT_EQ(rgb(shown, c.off_x + 640 * s - 1, c.off_y + 480 * s - 1), "255,255,255");
        // The bars above and below stay black even after a full update, because the copy covers
        // just the picture's own area.
        if (c.off_y > 0) {
            EXPECT_EQ(rgb(shown, c.off_x, c.off_y - 1), "0,0,0");
            EXPECT_EQ(rgb(shown, c.off_x, c.off_y + 480 * s), "0,0,0");
        }
    }
}

TEST_F(DisplayTest, PointerMapsBackToThePicture)
{
    disp_set_desktop(1920, 1080);
    Config.fullscreen = 1;
    sdl_setvideomode(640, 480, 16, 0);  // factor 2, the picture at (320, 60)
    struct Case {
        int x, y, px, py;
    };
    // The offset comes off first, then the factor divides: (1599 - 320) / 2 = 639. Points on the
    // borders are clamped per axis, so (100, 600) gives x = 0 but keeps y = (600 - 60) / 2 = 270.
    const Case cases[] = {
        {320, 60, 0, 0},       {321, 61, 0, 0},     {322, 62, 1, 1},
        {1599, 1019, 639, 479}, {960, 540, 320, 240},
        {0, 0, 0, 0},          {1919, 1079, 639, 479}, {100, 600, 0, 270},  // borders: the edge
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        disp_map_point(&x, &y);
        EXPECT_EQ(x, c.px) << c.x << "," << c.y;
        EXPECT_EQ(y, c.py) << c.x << "," << c.y;
    }

    // Events are mapped by the filter SDL calls before it queues them.
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 962;
    e.motion.y = 542;
    // Relative motion is a distance, so it is divided by the factor without taking off the offset:
    // 6 becomes 3 and -4 becomes -2.
    e.motion.xrel = 6;
    e.motion.yrel = -4;
    // The filter changes the event in place; returning 1 tells SDL to keep it in the queue.
    EXPECT_EQ(disp_event_filter(&e), 1);
    EXPECT_EQ(e.motion.x, 321);
    EXPECT_EQ(e.motion.y, 241);
    EXPECT_EQ(e.motion.xrel, 3);
    EXPECT_EQ(e.motion.yrel, -2);
    for (Uint8 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        e = {};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 1500;
        e.button.y = 61;
        EXPECT_EQ(disp_event_filter(&e), 1);
        EXPECT_EQ(e.button.x, 590);
        EXPECT_EQ(e.button.y, 0);
    }

    // At 1:1 the pointer is the picture's own.
    disp_set_desktop(0, 0);
    // The mode has to be set again after these changes, as the mapping follows the current display
    // and not the settings alone.
    Config.fullscreen = 0;
    sdl_setvideomode(640, 480, 16, 0);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.x = 637;
    e.button.y = 5;
    disp_event_filter(&e);
    EXPECT_EQ(e.button.x, 637);
    EXPECT_EQ(e.button.y, 5);
}
