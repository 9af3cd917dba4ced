// The graphics sets: every file a set needs, in the layout the board cuts it by, and
// tiles that tell their kinds apart.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>

#include "assetfiles.h"

namespace {

// Lists the folders directly below gfx, one for each set, by name. The list is empty when gfx
// cannot be opened, and loops over it then check nothing: the test for at least three sets is what
// catches that.
std::vector<std::string> set_names()
{
    std::vector<std::string> names;
    std::string gfx = data_dir() + "/gfx";
    DIR* d = opendir(gfx.c_str());
    if (!d)
        return names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // The shared images and fonts lie in gfx beside the set folders; asking for a directory
        // keeps them out, and the dot test drops the entries for the folder itself and its parent.
        if (n[0] != '.' && e->d_type == DT_DIR)
            names.push_back(n);
    }
    closedir(d);
    // readdir gives no fixed order; sorting keeps the order of checks and messages the same on
    // each machine.
    std::sort(names.begin(), names.end());
    return names;
}

Pic set_pic(const std::string& set, const std::string& file) { return load_pic(data_dir() + "/gfx/" + set + "/" + file); }

TEST(GraphicsSets, AtLeastThreeWithShortNames)
{
    std::vector<std::string> names = set_names();
    EXPECT_GE(names.size(), 3u);
    for (const std::string& n : names)
        EXPECT_LE(n.size(), 15u) << n;
}

TEST(GraphicsSets, EveryFileHasItsLayout)
{
    // Tiles are 32 x 32. A 128-pixel side holds four animation frames, and the 96-pixel side of a
    // wall holds three looks or states next to each other.
    struct Case {
        const char* file;
        int w, h;
    } cases[] = {
        {"wall.bmp", 96, 32},      {"floor.bmp", 32, 32},      {"arrow_r.bmp", 128, 32},    {"arrow_l.bmp", 128, 32},
        {"arrow_u.bmp", 32, 128},  {"arrow_d.bmp", 32, 128},   {"barrier_lr.bmp", 32, 32},  {"barrier_ud.bmp", 32, 32},
        {"teleport0.bmp", 128, 32}, {"teleport1.bmp", 128, 32}, {"teleport2.bmp", 128, 32}, {"teleport3.bmp", 128, 32},
        {"wall_crumble.bmp", 96, 32},
    };
    for (const std::string& set : set_names()) {
        for (const Case& c : cases) {
            Pic p = set_pic(set, c.file);
            ASSERT_TRUE(p.ok()) << set << "/" << c.file;
            EXPECT_EQ(p.w, c.w) << set << "/" << c.file;
            EXPECT_EQ(p.h, c.h) << set << "/" << c.file;
        }
        Pic bg = set_pic(set, "background.bmp");
        ASSERT_TRUE(bg.ok()) << set;
        // The background has no fixed size, only limits: from 16 x 16 up to 440 x 480.
        EXPECT_TRUE(bg.w >= 16 && bg.h >= 16 && bg.w <= 440 && bg.h <= 480) << set;
    }
}

TEST(GraphicsSets, OpaqueTilesHaveNoHolesAndFloorStandsOutFromEmpty)
{
    for (const std::string& set : set_names()) {
        Pic floor = set_pic(set, "floor.bmp"), wall = set_pic(set, "wall.bmp"), bg = set_pic(set, "background.bmp");
        ASSERT_TRUE(floor.ok() && wall.ok() && bg.ok()) << set;
        // The counts must be exact: 1024 drawn pixels for the floor and 3072 for the wall strip,
        // so a single pixel in the see-through colour fails the set.
        EXPECT_EQ(drawn_count(floor, 0, 0, 32, 32), 32 * 32) << set;
        EXPECT_EQ(drawn_count(wall, 0, 0, 96, 32), 96 * 32) << set;
        EXPECT_EQ(drawn_count(bg, 0, 0, bg.w, bg.h), bg.w * bg.h) << set;
        // The mean colours of the whole floor tile and the whole background stand for what the
        // player sees as floor and as empty space.
        Rgb8 f = mean_drawn(floor, 0, 0, 32, 32), e = mean_drawn(bg, 0, 0, bg.w, bg.h);
        EXPECT_GT(colour_distance(f, e), 120) << set << ": floor and empty look alike";
        // Compares looks 0 and 1, 0 and 2, then 1 and 2. Spread over the 1024 pixels of a tile,
        // the threshold of 20000 is a little under 20 a pixel.
        for (int a = 0; a < 3; a++)
            for (int b = a + 1; b < 3; b++)
                EXPECT_GT(rect_difference(wall, a * 32, 0, wall, b * 32, 0, 32, 32), 20000) << set << " wall looks " << a << ", " << b;
    }
}

// The three wall looks are one kind of tile in three variations: a look may arrange its
// parts differently, but not bring in colours the first look does not have (berries or
// blossoms on one hedge read as a tile of its own).
TEST(GraphicsSets, WallLooksShareOnePalette)
{
    for (const std::string& set : set_names()) {
        Pic wall = set_pic(set, "wall.bmp");
        ASSERT_TRUE(wall.ok()) << set;
        for (int look = 1; look < 3; look++) {
            // Counts the pixels of this look that have no similar colour anywhere in look 0.
            // Position does not matter, so parts may move about freely.
            int foreign = 0;
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 32; x++) {
                    // Starts above any possible colour distance, so the first comparison replaces
                    // it.
                    int nearest = 1 << 30;
                    // The search ends after the first row that brings a match within 60. The value
                    // may then not be the true minimum, which does no harm: it is only compared
                    // with 60.
                    for (int j = 0; j < 32 && nearest > 60; j++)
                        for (int i = 0; i < 32; i++)
                            nearest = std::min(nearest, colour_distance(wall.at(look * 32 + x, y), wall.at(i, j)));
                    foreign += nearest > 60;
                }
            // Integer division makes the limit 1024 / 50 = 20, so up to 19 stray pixels pass.
            EXPECT_LT(foreign, 32 * 32 / 50) << set << ": wall look " << look << " has colours of its own";
        }
    }
}

TEST(GraphicsSets, SetsLookDifferent)
{
    std::vector<std::string> names = set_names();
    for (size_t a = 0; a < names.size(); a++)
        for (size_t b = a + 1; b < names.size(); b++) {
            Pic fa = set_pic(names[a], "floor.bmp"), fb = set_pic(names[b], "floor.bmp");
            Pic wa = set_pic(names[a], "wall.bmp"), wb = set_pic(names[b], "wall.bmp");
            ASSERT_TRUE(fa.ok() && fb.ok() && wa.ok() && wb.ok());
            // The limit grows with the area at 40 a pixel: 40960 for the floor here and 122880 for
            // the three wall looks below.
            EXPECT_GT(rect_difference(fa, 0, 0, fb, 0, 0, 32, 32), 32 * 32 * 40) << names[a] << ", " << names[b];
            EXPECT_GT(rect_difference(wa, 0, 0, wb, 0, 0, 96, 32), 96 * 32 * 40) << names[a] << ", " << names[b];
        }
}

TEST(GraphicsSets, ArrowsAnimateInFourFramesLaidOutByDirection)
{
    for (const std::string& set : set_names()) {
        struct Case {
            const char* file;
            bool vertical;
        } cases[] = {{"arrow_u.bmp", true}, {"arrow_d.bmp", true}, {"arrow_l.bmp", false}, {"arrow_r.bmp", false}};
        for (const Case& c : cases) {
            Pic p = set_pic(set, c.file);
            ASSERT_TRUE(p.ok()) << set << "/" << c.file;
            for (int f = 0; f < 4; f++) {
                // Up and down arrows stack their frames, left and right ones put them in a row:
                // frame 2 starts at (0, 64) or at (64, 0).
                int x = c.vertical ? 0 : f * 32, y = c.vertical ? f * 32 : 0;
                // Drawn over the floor: the corners stay see-through, the middle is arrow.
                EXPECT_EQ(drawn_count(p, x, y, 3, 3), 0) << set << "/" << c.file << " frame " << f;
                EXPECT_GT(drawn_count(p, x, y, 32, 32), 150) << set << "/" << c.file << " frame " << f;
                // Each frame is compared with the one before it, so frame 0 has no partner and the
                // step from frame 3 back to 0 is not measured.
                if (f > 0) {
                    int px = c.vertical ? 0 : x - 32, py = c.vertical ? y - 32 : 0;
                    EXPECT_GT(rect_difference(p, x, y, p, px, py, 32, 32), 1500) << set << "/" << c.file << " frame " << f;
                }
            }
        }
        // The arrow points where its name says: the flat end of the shaft is taller
        // than the narrow point, two pixels in from either edge.
        Pic r = set_pic(set, "arrow_r.bmp"), l = set_pic(set, "arrow_l.bmp");
        Pic u = set_pic(set, "arrow_u.bmp"), d = set_pic(set, "arrow_d.bmp");
        ASSERT_TRUE(r.ok() && l.ok() && u.ok() && d.ok());
        EXPECT_LT(drawn_count(r, 27, 0, 1, 32), drawn_count(r, 4, 0, 1, 32)) << set;
        EXPECT_LT(drawn_count(l, 4, 0, 1, 32), drawn_count(l, 27, 0, 1, 32)) << set;
        EXPECT_LT(drawn_count(u, 0, 4, 32, 1), drawn_count(u, 0, 27, 32, 1)) << set;
        EXPECT_LT(drawn_count(d, 0, 27, 32, 1), drawn_count(d, 0, 4, 32, 1)) << set;
    }
}

// One-way passages are the arrow with rails along its sides: the rails must leave the
// arrow in the middle visible and sit on the sides the marble cannot leave by.
TEST(GraphicsSets, BarriersAreRailsAlongTheRightSides)
{
    for (const std::string& set : set_names()) {
        Pic ud = set_pic(set, "barrier_ud.bmp"), lr = set_pic(set, "barrier_lr.bmp");
        ASSERT_TRUE(ud.ok() && lr.ok()) << set;
        // Rows 9 to 22 must be empty for the up and down passage, and columns 9 to 22 for the left
        // and right one, which keeps the middle of the arrow in view.
        EXPECT_EQ(drawn_count(ud, 0, 9, 32, 14), 0) << set;
        EXPECT_EQ(drawn_count(lr, 9, 0, 14, 32), 0) << set;
        // Each rail must fill more than 128 of the 256 pixels in its 8-pixel band, that is, over
        // half. Both sides are checked, so one missing rail fails.
        EXPECT_GT(drawn_count(ud, 0, 0, 32, 8), 32 * 4) << set;
        EXPECT_GT(drawn_count(ud, 0, 24, 32, 8), 32 * 4) << set;
        EXPECT_GT(drawn_count(lr, 0, 0, 8, 32), 32 * 4) << set;
        EXPECT_GT(drawn_count(lr, 24, 0, 8, 32), 32 * 4) << set;
    }
}

TEST(GraphicsSets, TeleportPairsHaveTheirOwnColoursAndSpin)
{
    for (const std::string& set : set_names()) {
        // One mean colour for each teleport pair, gathered first so that all six pairings within
        // the set can be compared afterwards.
        Rgb8 core[4];
        for (int t = 0; t < 4; t++) {
            Pic p = set_pic(set, "teleport" + std::to_string(t) + ".bmp");
            ASSERT_TRUE(p.ok()) << set << " teleport " << t;
            for (int f = 1; f < 4; f++)
                EXPECT_GT(rect_difference(p, f * 32, 0, p, f * 32 - 32, 0, 32, 32), 3000) << set << " teleport " << t;
            // Takes only the middle of frame 0, pixels 6 to 25 each way, so the rim and the
            // see-through corners have no say in the colour.
            core[t] = mean_drawn(p, 6, 6, 20, 20);
        }
        for (int a = 0; a < 4; a++)
            for (int b = a + 1; b < 4; b++)
                EXPECT_GT(colour_distance(core[a], core[b]), 50) << set << ": teleports " << a << " and " << b;
    }
}

// Crumbling walls show their damage: the three states differ, and the last one has
// pieces missing.
TEST(GraphicsSets, CrumblingWallsShowTheirDamage)
{
    for (const std::string& set : set_names()) {
        Pic c = set_pic(set, "wall_crumble.bmp");
        ASSERT_TRUE(c.ok()) << set;
        // The strip runs from most damaged to whole: the state at x = 0 is the broken one, the one
        // at x = 64 is intact. Reversing the order of the states would fail the test.
        int whole = drawn_count(c, 64, 0, 32, 32), broken = drawn_count(c, 0, 0, 32, 32);
        EXPECT_GT(whole, 850) << set;
        // Lost pieces are see-through pixels: with 1000 drawn in the whole state, the broken one
        // may have at most 939.
        EXPECT_LT(broken, whole - 60) << set;
        // The middle state has no pixel count of its own; it only has to differ clearly from both
        // neighbours.
        EXPECT_GT(rect_difference(c, 32, 0, c, 64, 0, 32, 32), 10000) << set;
        EXPECT_GT(rect_difference(c, 0, 0, c, 32, 0, 32, 32), 10000) << set;
    }
}

}  // namespace
