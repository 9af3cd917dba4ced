// The cursor pictures: the turned arrows point the right way, the bit planes follow
// SDL's convention (data 1 + mask 1 black, mask 1 alone white), and SDL takes them.
#include "shell/cursors.h"

#include <cstring>
#include <string>

#include <SDL.h>

#include "support/screentest.h"
#include "support/testutil.h"

namespace {

// The constructor builds the whole set, so a test that declares one of these has its own copy of
// the pictures and shares no state with the others.
struct Pictures {
    CursorPicture p[CURSOR_PICTURES];
    Pictures() { cursor_build_pictures(p); }
};

// The pixels of one column (top to bottom) or one row (left to right) as '.', 'W', 'B'.
std::string column(const CursorPicture& pic, int c)
{
    std::string s;
    // The pixel value itself is the index into ".WB": 0 is clear, 1 white, 2 black.
    for (int r = 0; r < CURSOR_SIZE; r++)
        s += ".WB"[pic.px[r][c]];
    return s;
}

std::string row(const CursorPicture& pic, int r)
{
    std::string s;
    for (int c = 0; c < CURSOR_SIZE; c++)
        s += ".WB"[pic.px[r][c]];
    return s;
}

// The first and last lines of each arrow tell its direction: the two-pixel point must lie on the
// side it points to and the full-width base on the opposite side.
TEST(Cursors, TurnedArrowsPointLeftRightAndDown)
{
    Pictures pics;
    const std::string point = ".......BB.......";
    const std::string base = "BBBBBBBBBBBBBBBB";
    const CursorPicture& up = pics.p[CURSOR_PIC_UP];
    const CursorPicture& down = pics.p[CURSOR_PIC_DOWN];
    const CursorPicture& left = pics.p[CURSOR_PIC_LEFT];
    const CursorPicture& right = pics.p[CURSOR_PIC_RIGHT];
    EXPECT_EQ(row(up, 0), point);
    EXPECT_EQ(row(up, 15), base);
    EXPECT_EQ(row(down, 15), point);
    EXPECT_EQ(row(down, 0), base);
    EXPECT_EQ(row(down, 1), "BWWWWWWWWWWWWWWB");
    EXPECT_EQ(column(left, 0), point);  // point at the left edge, on rows 7 and 8
    EXPECT_EQ(column(left, 15), base);
    // One step in from the point the arrow is four pixels wide, outline included, and still
    // centred on rows 7 and 8.
    EXPECT_EQ(column(left, 1), "......BWWB......");
    EXPECT_EQ(column(right, 15), point);
    EXPECT_EQ(column(right, 0), base);
    // Row 7 of the right arrow read backwards is row 7 of the left one. The row is not symmetric,
    // so swapping the two pictures would fail here even without the edge checks.
    EXPECT_EQ(row(right, 7), "BWBWWWWWWWWBBWWB");
    EXPECT_EQ(row(left, 7), "BWWBBWWWWWWWWBWB");
}

TEST(Cursors, DrawnPicturesKeepTheirRows)
{
    Pictures pics;
    // Row 4 here and row 3 of the busy picture differ from their own mirror images, so a picture
    // flipped left to right would be noticed.
    EXPECT_EQ(row(pics.p[CURSOR_PIC_SELECT], 4), "BWWWWWB..BWWWWB.");
    EXPECT_EQ(row(pics.p[CURSOR_PIC_SELECT], 7), "................");
    EXPECT_EQ(row(pics.p[CURSOR_PIC_BUSY], 3), ".BWB.......BBWB.");
    EXPECT_EQ(row(pics.p[CURSOR_PIC_BUSY], 11), ".BWB.BWWWWB.BWB.");
}

TEST(Cursors, PlanesPutTheLeftmostPixelInTheTopBit)
{
    CursorPicture pic;
    // Zero is the clear pixel, so just the five pixels set below may leave bits in the planes.
    memset(&pic, 0, sizeof(pic));
    // Row 0: black at 0, white at 1, black at 15. Row 1: white at 8, black at 9.
    pic.px[0][0] = CURSOR_BLACK;
    pic.px[0][1] = CURSOR_WHITE;
    pic.px[0][15] = CURSOR_BLACK;
    pic.px[1][8] = CURSOR_WHITE;
    pic.px[1][9] = CURSOR_BLACK;
    CursorPlanes planes;
    cursor_planes(&pic, &planes);
    // A row takes two bytes. In row 0, black at 0 and white at 1 give data 0x80 and mask 0x80 +
    // 0x40 = 0xC0, and black at 15 is the lowest bit of the second byte. Row 1 starts at byte 2:
    // pixels 8 and 9 are the top bits of byte 3, of which only the black one, 0x40, is in data.
    const Uint8 data[4] = {0x80, 0x01, 0x00, 0x40};
    const Uint8 mask[4] = {0xC0, 0x01, 0x00, 0xC0};
    EXPECT_EQ(memcmp(planes.data, data, 4), 0);
    EXPECT_EQ(memcmp(planes.mask, mask, 4), 0);
    for (int i = 4; i < CURSOR_PLANE_BYTES; i++) {
        EXPECT_EQ(planes.data[i], 0) << i;
        EXPECT_EQ(planes.mask[i], 0) << i;
    }
}

TEST(Cursors, SdlCursorsCarryThePlanesAndTheCentreHotSpot)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_NE(SDL_SetVideoMode(64, 64, 16, 0), nullptr) << SDL_GetError();
    if (!sdl_makes_cursors()) {
        // There is no fixture to clean up after this test, so the skipping path has to shut SDL
        // down itself.
        SDL_Quit();
        GTEST_SKIP() << "this SDL makes no cursors on its dummy driver";
    }
    Pictures pics;
    for (int i = 0; i < CURSOR_PICTURES; i++) {
        SDL_Cursor* cursor = cursor_create(&pics.p[i]);
        ASSERT_NE(cursor, nullptr) << i;
        CursorPlanes planes;
        cursor_planes(&pics.p[i], &planes);
        EXPECT_EQ(cursor->hot_x, 8);
        EXPECT_EQ(cursor->hot_y, 8);
        EXPECT_EQ(cursor->area.w, 16);
        EXPECT_EQ(cursor->area.h, 16);
        EXPECT_EQ(memcmp(cursor->data, planes.data, CURSOR_PLANE_BYTES), 0) << i;
        EXPECT_EQ(memcmp(cursor->mask, planes.mask, CURSOR_PLANE_BYTES), 0) << i;
        SDL_FreeCursor(cursor);
    }
    SDL_Quit();
}

}  // namespace
