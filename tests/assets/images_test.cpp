// The shared images: sizes and layouts the game cuts them by, and what each must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "assetfiles.h"

namespace {

Pic gfx(const char* name) { return load_pic(data_dir() + "/gfx/" + name); }

// Median colour of a round sprite of the given size inside 85 per cent of its radius:
// the body colour, whatever the mark and the highlight add.
Rgb8 body_colour(const Pic& p, int x0, int y0, int size, float from = 0)
{
    std::vector<int> r, g, b;
    float c = size / 2.0f;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float at = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
            if (at > 0.85f || at < from)
                continue;
            const Rgb8& px = p.at(x0 + x, y0 + y);
            r.push_back(px.r);
            g.push_back(px.g);
            b.push_back(px.b);
        }
    for (auto* v : {&r, &g, &b})
        std::nth_element(v->begin(), v->begin() + v->size() / 2, v->end());
    return {r[r.size() / 2], g[g.size() / 2], b[b.size() / 2]};
}

// How far apart two body colours are in hue (shares of red, green and blue) and, less,
// in brightness: the small marbles are shaded a little differently from the big ones.
double tint_distance(Rgb8 a, Rgb8 b)
{
    double sa = std::max(1, a.r + a.g + a.b), sb = std::max(1, b.r + b.g + b.b);
    double la = 0.299 * a.r + 0.587 * a.g + 0.114 * a.b, lb = 0.299 * b.r + 0.587 * b.g + 0.114 * b.b;
    return std::fabs(a.r / sa - b.r / sb) + std::fabs(a.g / sa - b.g / sb) + std::fabs(a.b / sa - b.b / sb) +
           std::fabs(la - lb) / 255 * 0.5;
}

TEST(SharedImages, HaveTheSizesTheGameCutsThemBy)
{
    struct Case {
        const char* file;
        int w, h;
    } cases[] = {
        {"board.bmp", 200, 480},  {"lights.bmp", 48, 12},    {"marbles.bmp", 128, 320}, {"figure.bmp", 12, 120},
        {"m_frame.bmp", 160, 40}, {"m_sframe.bmp", 160, 40}, {"title.bmp", 640, 480},   {"win_icon.bmp", 32, 32},
    };
    for (const Case& c : cases) {
        Pic p = gfx(c.file);
        ASSERT_TRUE(p.ok()) << c.file;
        EXPECT_EQ(p.w, c.w) << c.file;
        EXPECT_EQ(p.h, c.h) << c.file;
    }
    Pic logo = gfx("logo.bmp");
    ASSERT_TRUE(logo.ok());
    // Centred at y = 50 over the 640 x 480 title, above the menu column.
    EXPECT_LE(logo.w, 640);
    EXPECT_LE(50 + logo.h, 480 - 100 - 80);
    EXPECT_GT(drawn_count(logo, 0, 0, logo.w, logo.h), logo.w * logo.h / 5);
}

// Pictures copied whole onto the screen must not have holes: the title keeps the black
// colour key, and a dark pixel there would let the old screen show through.
TEST(SharedImages, BackdropsHaveNoSeeThroughPixels)
{
    for (const char* file : {"board.bmp", "title.bmp"}) {
        Pic p = gfx(file);
        ASSERT_TRUE(p.ok()) << file;
        EXPECT_EQ(drawn_count(p, 0, 0, p.w, p.h), p.w * p.h) << file;
    }
}

// The menu column sits centred at (320, 380): the title must be calm and dark enough
// there for yellow and white text.
TEST(SharedImages, TitleIsCalmBehindTheMenu)
{
    Pic t = gfx("title.bmp");
    ASSERT_TRUE(t.ok());
    double sum = 0, sq = 0;
    int n = 0;
    for (int y = 300; y < 460; y++)
        for (int x = 220; x < 420; x++) {
            const Rgb8& c = t.at(x, y);
            double l = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            sum += l;
            sq += l * l;
            n++;
        }
    double mean = sum / n, sd = std::sqrt(sq / n - mean * mean);
    EXPECT_LT(mean, 70);
    EXPECT_LT(sd, 20);
}

// The menu burns the credits into the bottom rows, the licence line running from the
// left edge to beyond the middle: the menu's panel must end above them, or the line
// reads as tucked under the menu. Where the panel reached down, the rows are darker
// under the menu than at the sides.
TEST(SharedImages, CreditsRowsRunClearOfTheMenuPanel)
{
    Pic t = gfx("title.bmp");
    Pic font = load_pic(data_dir() + "/gfx/tiny.sdlfnt");
    ASSERT_TRUE(t.ok() && font.ok());
    auto light = [&](int x0, int y) {
        double sum = 0;
        for (int x = x0; x < x0 + 40; x++)
            sum += relative_luminance(t.at(x, y));
        return sum / 40;
    };
    for (int y = t.h - font.h - 2; y < t.h; y++) {
        double middle = light(300, y), sides = (light(100, y) + light(500, y)) / 2;
        EXPECT_GT(middle, 0.8 * sides) << "row " << y;
        // ... and stay dark enough for the light text.
        EXPECT_GE((relative_luminance({240, 242, 250}) + 0.05) / (sides + 0.05), 7.0) << "row " << y;
    }
}

TEST(SharedImages, MarblesAreRoundSpritesInTenColoursThatRoll)
{
    Pic m = gfx("marbles.bmp");
    ASSERT_TRUE(m.ok());
    Rgb8 means[10];
    for (int k = 0; k < 10; k++) {
        for (int f = 0; f < 4; f++) {
            int x = f * 32, y = k * 32;
            // Corners show the floor; the body is solid (a dark marble must not turn into holes).
            EXPECT_EQ(drawn_count(m, x, y, 3, 3), 0) << "colour " << k;
            EXPECT_EQ(drawn_count(m, x + 29, y + 29, 3, 3), 0) << "colour " << k;
            EXPECT_EQ(drawn_count(m, x + 6, y + 6, 20, 20), 400) << "colour " << k << " frame " << f;
            if (f > 0) {
                EXPECT_GT(rect_difference(m, x, y, m, x - 32, y, 32, 32), 2000) << "colour " << k << " frame " << f;
            }
        }
        means[k] = mean_drawn(m, 0, k * 32, 32, 32);
    }
    for (int a = 0; a < 10; a++)
        for (int b = a + 1; b < 10; b++)
            EXPECT_GT(colour_distance(means[a], means[b]), 45) << a << " and " << b;
}

// Each colour has its own mark, the same in the figure as on the board: the small
// marbles are told apart by their pattern of light and dark, not by hue alone.
TEST(SharedImages, FigureMarblesMatchTheBoardAndCarryDistinctMarks)
{
    Pic fig = gfx("figure.bmp"), m = gfx("marbles.bmp");
    ASSERT_TRUE(fig.ok() && m.ok());
    std::vector<std::vector<double>> pattern(10);
    for (int k = 0; k < 10; k++) {
        Rgb8 small = body_colour(fig, 0, k * 12, 12);
        int nearest = -1;
        double best = 1e9;
        for (int j = 0; j < 10; j++) {
            double d = tint_distance(small, body_colour(m, 0, j * 32, 32));
            if (d < best) {
                best = d;
                nearest = j;
            }
        }
        EXPECT_EQ(nearest, k) << "figure colour " << k;
        // The luminance pattern of the middle 6 x 6 pixels, brightness removed.
        double mean = 0;
        for (int y = 3; y < 9; y++)
            for (int x = 3; x < 9; x++) {
                const Rgb8& c = fig.at(x, k * 12 + y);
                pattern[k].push_back(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
                mean += pattern[k].back() / 36;
            }
        for (double& v : pattern[k])
            v -= mean;
    }
    for (int a = 0; a < 10; a++)
        for (int b = a + 1; b < 10; b++) {
            double dot = 0, na = 0, nb = 0;
            for (size_t i = 0; i < 36; i++) {
                dot += pattern[a][i] * pattern[b][i];
                na += pattern[a][i] * pattern[a][i];
                nb += pattern[b][i] * pattern[b][i];
            }
            EXPECT_LT(dot / std::sqrt(na * nb), 0.9) << "marks of " << a << " and " << b << " look alike";
        }
}

// A copy of a picture as seen with a colour-vision deficiency.
Pic seen_as(const Pic& p, int vision)
{
    Pic q = p;
    for (Rgb8& c : q.px)
        c = simulate(c, vision);
    return q;
}

// Ten marbles must stay apart for every player: the body colours, as each common
// deficiency sees them, keep a clear distance in CIELAB from one another.
TEST(SharedImages, MarbleColoursStayApartForEveryVision)
{
    const double min_delta_e = 12;
    Pic m = gfx("marbles.bmp"), fig = gfx("figure.bmp");
    ASSERT_TRUE(m.ok() && fig.ok());
    for (int v = 0; v < VISION_COUNT; v++) {
        Pic mv = seen_as(m, v), fv = seen_as(fig, v);
        for (int a = 0; a < 10; a++)
            for (int b = a + 1; b < 10; b++) {
                EXPECT_GE(delta_e(body_colour(mv, 0, a * 32, 32), body_colour(mv, 0, b * 32, 32)), min_delta_e)
                    << VISION_NAMES[v] << ": marbles " << a << " and " << b;
                // On the small marbles the mark fills the middle: the body shows round it.
                EXPECT_GE(delta_e(body_colour(fv, 0, a * 12, 12, 0.6f), body_colour(fv, 0, b * 12, 12, 0.6f)), min_delta_e)
                    << VISION_NAMES[v] << ": figure marbles " << a << " and " << b;
            }
    }
}

// The mark of a marble as a mask: the pixels near the middle of frame 0 that differ in
// brightness from the same pixel in the other frames, where the marble has rolled its
// mark away while the lamp's shading and highlights stay put. Marks are lighter than a
// dark marble and darker than a light one: of the two, the mark is the one that lies
// closer to the middle of frame 0 (the other shows where the other frames have theirs).
std::vector<bool> mark_mask(const Pic& p, int k, int& contrast)
{
    const int R = 7;
    auto inside = [&](int x, int y) { return std::hypot(x + 0.5 - 16, y + 0.5 - 16) < R; };
    auto level = [&](int f, int x, int y) { return std::sqrt(relative_luminance(p.at(f * 32 + x, k * 32 + y))); };
    std::vector<double> lighter, darker;
    for (int y = 16 - R; y < 16 + R; y++)
        for (int x = 16 - R; x < 16 + R; x++) {
            double lo = 1, hi = 0;
            for (int f = 1; f < 4; f++) {
                lo = std::min(lo, level(f, x, y));
                hi = std::max(hi, level(f, x, y));
            }
            double l = inside(x, y) ? std::max(0.0, level(0, x, y) - lo) : 0;
            double d = inside(x, y) ? std::max(0.0, hi - level(0, x, y)) : 0;
            lighter.push_back(l);
            darker.push_back(d);
        }
    std::vector<bool> best;
    double best_off = 1e9;
    for (const std::vector<double>* diff : {&lighter, &darker}) {
        double far = *std::max_element(diff->begin(), diff->end()), spread = 0;
        std::vector<bool> mask;
        int n = 0;
        for (size_t i = 0; i < diff->size(); i++) {
            mask.push_back((*diff)[i] > far * 0.5);
            if (mask.back()) {
                spread += std::hypot(int(i % (2 * R)) + 0.5 - R, int(i / (2 * R)) + 0.5 - R);
                n++;
            }
        }
        double off = n ? spread / n : 1e9;
        if (off < best_off) {
            best_off = off;
            best = mask;
            contrast = int(far * 255);
        }
    }
    return best;
}

// How unlike two masks are: the share of their union that only one of them covers.
double shape_distance(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size(); i++) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? 1 - double(both) / either : 0;
}

// Marks are shapes in light and dark, so they survive any deficiency: each stands out
// from its body, and no two have the same shape.
TEST(SharedImages, MarksAreDistinctShapesForEveryVision)
{
    const double min_shape_distance = 0.3;
    Pic m = gfx("marbles.bmp");
    ASSERT_TRUE(m.ok());
    for (int v = 0; v < VISION_COUNT; v++) {
        Pic mv = seen_as(m, v);
        std::vector<std::vector<bool>> masks;
        for (int k = 0; k < 10; k++) {
            int contrast = 0;
            masks.push_back(mark_mask(mv, k, contrast));
            EXPECT_GT(contrast, 60) << VISION_NAMES[v] << ": the mark of " << k << " is faint";
            int area = int(std::count(masks[k].begin(), masks[k].end(), true));
            EXPECT_GT(area, 8) << VISION_NAMES[v] << ": marble " << k;
        }
        for (int a = 0; a < 10; a++)
            for (int b = a + 1; b < 10; b++)
                EXPECT_GE(shape_distance(masks[a], masks[b]), min_shape_distance)
                    << VISION_NAMES[v] << ": marks of " << a << " and " << b;
    }
}

TEST(SharedImages, LightsAreFourDifferentLooksAndTheCurrentOneFramesTheCell)
{
    Pic l = gfx("lights.bmp");
    ASSERT_TRUE(l.ok());
    for (int a = 0; a < 4; a++)
        for (int b = a + 1; b < 4; b++)
            EXPECT_GT(rect_difference(l, a * 12, 0, l, b * 12, 0, 12, 12), 3000) << a << " and " << b;
    // The current-level light is drawn over another light: its middle must let that show.
    EXPECT_EQ(drawn_count(l, 36 + 3, 3, 6, 6), 0);
    EXPECT_GT(drawn_count(l, 36, 0, 12, 12), 30);
}

TEST(SharedImages, SelectionFramesLeaveTheMarbleVisibleAndAnimate)
{
    for (const char* file : {"m_frame.bmp", "m_sframe.bmp"}) {
        Pic f = gfx(file);
        ASSERT_TRUE(f.ok()) << file;
        for (int i = 0; i < 4; i++) {
            // The marble (32 x 32 at offset 4, 4) shows through the frame's middle.
            EXPECT_EQ(drawn_count(f, i * 40 + 14, 14, 12, 12), 0) << file << " frame " << i;
            EXPECT_GT(drawn_count(f, i * 40, 0, 40, 40), 150) << file << " frame " << i;
            if (i > 0) {
                EXPECT_GT(rect_difference(f, i * 40, 0, f, i * 40 - 40, 0, 40, 40), 2000) << file << " frame " << i;
            }
        }
    }
}

TEST(SharedImages, WindowIconIsAMarbleOnWhite)
{
    Pic icon = gfx("win_icon.bmp");
    ASSERT_TRUE(icon.ok());
    auto white = [&](int x, int y) {
        const Rgb8& c = icon.at(x, y);
        return c.r == 255 && c.g == 255 && c.b == 255;
    };
    EXPECT_TRUE(white(0, 0) && white(31, 0) && white(0, 31) && white(31, 31));
    int inside_white = 0;
    for (int y = 6; y < 26; y++)
        for (int x = 6; x < 26; x++)
            inside_white += white(x, y);
    EXPECT_EQ(inside_white, 0);
}

}  // namespace
