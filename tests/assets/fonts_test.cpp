// The fonts: fixed-width glyph strips and the proportional .sdlfnt file.
#include <gtest/gtest.h>

#include <set>

#include "assetfiles.h"
#include "support/testutil.h"

namespace {

// The glyph of every code 33..127 has ink, the space has none, no two glyphs are the
// same picture, and the ink has a visible (not see-through) dark outline.
void expect_full_strip(const Pic& p, const std::vector<int>& widths, const std::string& name)
{
    std::set<std::vector<int>> seen;
    int x = 0;
    for (int i = 0; i < 96; i++) {
        int w = widths[i], code = 32 + i;
        int ink = drawn_count(p, x, 0, w, p.h);
        if (code == 32) {
            EXPECT_EQ(ink, 0) << name << ": the space has ink";
        } else {
            EXPECT_GT(ink, 2) << name << ": no glyph for code " << code;
            std::vector<int> pixels;
            int dark = 0;
            for (int y = 0; y < p.h; y++)
                for (int gx = x; gx < x + w; gx++) {
                    const Rgb8& c = p.at(gx, y);
                    pixels.push_back(keyed(c) ? -1 : c.r * 65536 + c.g * 256 + c.b);
                    dark += !keyed(c) && c.r + c.g + c.b < 120;
                }
            EXPECT_TRUE(seen.insert(pixels).second) << name << ": code " << code << " repeats a glyph";
            EXPECT_GT(dark, 0) << name << ": code " << code << " has no outline";
        }
        x += w;
    }
    EXPECT_EQ(x, p.w) << name;
}

TEST(Fonts, FixedStripsHoldAllNinetySixCharacters)
{
    struct Case {
        const char* file;
        int width;
    } cases[] = {{"f_small.bmp", 8}, {"f_white.bmp", 10}, {"f_red.bmp", 10}, {"f_yellow.bmp", 10}};
    for (const Case& c : cases) {
        Pic p = load_pic(data_dir() + "/gfx/" + c.file);
        ASSERT_TRUE(p.ok()) << c.file;
        EXPECT_EQ(p.w, 96 * c.width) << c.file;
        EXPECT_GE(p.h, 10) << c.file;
        expect_full_strip(p, std::vector<int>(96, c.width), c.file);
    }
}

// The clock is drawn in the white font and, in its last seconds, in the red one over
// the same place: the letters keep their weight and their glow, and only their colour
// warns (a lighter red looked fainter than the calm white clock).
TEST(Fonts, RedClockFontIsTheWhiteOneInRed)
{
    Pic red = load_pic(data_dir() + "/gfx/f_red.bmp"), white = load_pic(data_dir() + "/gfx/f_white.bmp");
    ASSERT_TRUE(red.ok() && white.ok());
    ASSERT_TRUE(red.w == white.w && red.h == white.h);
    for (int y = 0; y < red.h; y++)
        for (int x = 0; x < red.w; x++)
            ASSERT_EQ(keyed(red.at(x, y)), keyed(white.at(x, y))) << x << "," << y;
    Rgb8 mr = mean_drawn(red, 0, 0, red.w, red.h);
    EXPECT_GT(mr.r, 2 * mr.g);
    EXPECT_GT(mr.r, 2 * mr.b);
    // The menu's normal font stays yellow.
    Pic yellow = load_pic(data_dir() + "/gfx/f_yellow.bmp");
    ASSERT_TRUE(yellow.ok());
    Rgb8 my = mean_drawn(yellow, 0, 0, yellow.w, yellow.h);
    EXPECT_GT(my.r, 2 * my.b);
}

// Light a glyph cell sends out over the dark menu panel, as relative luminance: the
// see-through pixels show the panel.
double cell_light(const Pic& p, int cell)
{
    const Rgb8 panel{20, 20, 40};
    double sum = 0;
    for (int y = 0; y < p.h; y++)
        for (int x = cell * 10; x < cell * 10 + 10; x++)
            sum += relative_luminance(keyed(p.at(x, y)) ? panel : p.at(x, y));
    return sum / (10.0 * p.h);
}

// The menu draws the highlighted entry in the white font over the yellow one: the white
// must hide the yellow completely and stand out from it at a glance, by being brighter
// and heavier, even on a menu of two lines.
TEST(Fonts, HighlightCoversAndOutshinesTheNormalFont)
{
    Pic white = load_pic(data_dir() + "/gfx/f_white.bmp"), yellow = load_pic(data_dir() + "/gfx/f_yellow.bmp");
    ASSERT_TRUE(white.ok() && yellow.ok());
    ASSERT_TRUE(white.w == yellow.w && white.h == yellow.h);
    for (int y = 0; y < white.h; y++)
        for (int x = 0; x < white.w; x++)
            if (!keyed(yellow.at(x, y))) {
                ASSERT_FALSE(keyed(white.at(x, y))) << "yellow shows beside the highlight at " << x << "," << y;
            }
    double high = 0, normal = 0;
    int n = 0;
    for (const char* range : {"AZ", "az", "09"})
        for (int code = range[0]; code <= range[1]; code++) {
            high += cell_light(white, code - 32);
            normal += cell_light(yellow, code - 32);
            n++;
        }
    high /= n;
    normal /= n;
    double ratio = (high + 0.05) / (normal + 0.05);
    EXPECT_GE(ratio, 2.0) << "highlight " << high << ", normal " << normal;
    Rgb8 mw = mean_drawn(white, 0, 0, white.w, white.h);
    EXPECT_GT(mw.b, mw.r - 20) << "the highlight is not white";
}

TEST(Fonts, TinyFontFileIsABmpWithItsTrailer)
{
    std::string path = data_dir() + "/gfx/tiny.sdlfnt";
    std::string bytes = read_file(path);
    ASSERT_GT(bytes.size(), 100u);
    int first = (unsigned char)bytes[bytes.size() - 1], count = (unsigned char)bytes[bytes.size() - 2];
    EXPECT_EQ(first, 32);
    ASSERT_EQ(count, 96);
    std::vector<int> widths;
    for (int i = 0; i < count; i++) {
        int w = (unsigned char)bytes[bytes.size() - 2 - count + i];
        EXPECT_GE(w, 2) << "code " << 32 + i;
        EXPECT_LE(w, 127) << "code " << 32 + i;
        widths.push_back(w);
    }
    // The BMP loader reads the front of the same file and ignores the trailer.
    Pic p = load_pic(path);
    ASSERT_TRUE(p.ok());
    EXPECT_GE(p.h, 10);
    expect_full_strip(p, widths, "tiny.sdlfnt");
    // Proportional: narrow letters are narrower than wide ones.
    EXPECT_LT(widths['i' - 32], widths['m' - 32]);
}

}  // namespace
