// The best-profiles table: ranking, the three columns, the wait for a release and the
// menu screen put back exactly.
#include "profiles/best.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "base/dynlist.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "menu/manager.h"
#include "profiles/profile.h"
#include "shell/config.h"

#include "core/globals.h"
#include "shell/video.h"
#include "support/testutil.h"

namespace {

const int glyph_w = 10;
const int glyph_h = 12;

// A 640 x 480 screen, a solid blue title image and a menu font whose every glyph is a
// filled white 10 x 12 block, so that text extents can be read off the screen.
class BestTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        cfg_defaults();
        Config.fullscreen = 0;
        Config.dim_effect = 0;
        snprintf(install_dir, sizeof(install_dir), "%s", data.path().c_str());
        // The 16-bit mode matters: lit and screen_bytes both read the screen as two bytes per
        // pixel.
        sdl_setvideomode(640, 480, 16, 0);

        // One strip holds the 96 glyphs from left to right, 960 x 12 pixels. It is written into
        // the install folder set above, from which the fonts load it by name.
        SDL_Surface* strip = SDL_CreateRGBSurface(0, 96 * glyph_w, glyph_h, 24, 0xff0000,
                                                  0x00ff00, 0x0000ff, 0);
        SDL_FillRect(strip, NULL, SDL_MapRGB(strip->format, 255, 255, 255));
        SDL_SaveBMP(strip, data.file("font.bmp").c_str());
        SDL_FreeSurface(strip);

        memset(&menu_manager, 0, sizeof(menu_manager));
        menu_manager.font = sfnt_load_fixed("font.bmp", glyph_w);
        menu_manager.font_high = sfnt_load_fixed("font.bmp", glyph_w);
        menu_manager.font->align = menu_manager.font_high->align = SFNT_HCENTER | SFNT_VCENTER;
        menu_manager.title_image = ssur_create(640, 480, 0);
        ssur_dest(menu_manager.title_image, 0, 0, 640, 480);
        ssur_fill(SDL_MapRGB(screen->format, 0, 0, 200));

        dl_clear(&profiles);
        quit_requested = 0;
    }

    void TearDown() override
    {
        dl_clear(&profiles);
        sfnt_free(menu_manager.font);
        sfnt_free(menu_manager.font_high);
        SDL_FreeSurface(menu_manager.title_image);
        // The globals would otherwise keep pointers to the freed fonts and image. SDL_Quit frees
        // the screen surface itself, so `screen` is set to NULL too.
        memset(&menu_manager, 0, sizeof(menu_manager));
        SDL_Quit();
        screen = NULL;
    }

    // Needs a name that is not in the list yet: prf_create appends the new profile, and the scores
    // are then written to the last item.
    static void add_profile(const char* name, int score, int solved = 0)
    {
        prf_create(name);
        Profile* p = (Profile*)dl_get(&profiles, profiles.count - 1);
        p->total_score = score;
        p->levels_solved = solved;
    }

    static std::vector<std::string> ranked_names()
    {
        BestRow rows[BEST_MAX_ROWS];
        int n = prf_rank_best(rows);
        std::vector<std::string> names;
        for (int i = 0; i < n; i++)
            names.push_back(rows[i].name);
        return names;
    }

    // Rows are found by the pitch, as they may be longer than the visible pixels. Asking for more
    // than 128 in all three channels tells the white text from the blue title (0, 0, 200) and the
    // red patch (200, 40, 40).
    static bool lit(int x, int y)
    {
        Uint8 r, g, b;
        Uint16 pixel = ((Uint16*)((Uint8*)screen->pixels + y * screen->pitch))[x];
        SDL_GetRGB(pixel, screen->format, &r, &g, &b);
        return r > 128 && g > 128 && b > 128;
    }

    // The white runs of one screen line as [first, last] pairs.
    static std::vector<std::pair<int, int>> runs(int y)
    {
        std::vector<std::pair<int, int>> out;
        for (int x = 0; x < screen->w; x++) {
            if (!lit(x, y))
                continue;
            // The inner loop moves the outer index to the end of the run. Both ends are inclusive
            // and neighbouring glyphs merge, so a run of n glyphs is 10n pixels: three from 50 end
            // at 79.
            int start = x;
            while (x + 1 < screen->w && lit(x + 1, y))
                x++;
            out.push_back({start, x});
        }
        return out;
    }

    static std::string screen_bytes()
    {
        std::string bytes;
        // Copies the visible part of a row, leaving out any padding that the pitch adds, since its
        // bytes are not picture and could differ.
        for (int y = 0; y < screen->h; y++)
            bytes.append((const char*)screen->pixels + y * screen->pitch, screen->w * 2);
        return bytes;
    }

    static void push(Uint8 type, int key = 0)
    {
        SDL_Event e;
        // The event is a union, so it is zeroed and then just the members belonging to its type
        // are filled in.
        memset(&e, 0, sizeof(e));
        e.type = type;
        if (type == SDL_KEYDOWN || type == SDL_KEYUP)
            e.key.keysym.sym = (SDLKey)key;
        if (type == SDL_MOUSEBUTTONUP || type == SDL_MOUSEBUTTONDOWN)
            e.button.button = 1;
        if (type == SDL_MOUSEMOTION) {
            // A real motion: in the event union its steps lie where a key event has its key.
            e.motion.x = 320;
            e.motion.y = 240;
            e.motion.xrel = 12;
            e.motion.yrel = -7;
        }
        SDL_PushEvent(&e);
    }

    static int pending()
    {
        SDL_Event events[16];
        return SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_ALLEVENTS);
    }

    TempDir data;
};

TEST_F(BestTest, RankingPutsALaterEqualScoreHigher)
{
    add_profile("first500", 500);
    add_profile("nine", 900);
    add_profile("second500", 500);
    EXPECT_EQ(ranked_names(), (std::vector<std::string>{"nine", "second500", "first500"}));

    dl_clear(&profiles);
    add_profile("only", 0);
    EXPECT_EQ(ranked_names(), (std::vector<std::string>{"only"}));
}

TEST_F(BestTest, TwelveProfilesShowTheTenBest)
{
    // Scores run from 10 to 120 in tens, so the ten best are 120 down to 30, and 20 and 10 drop
    // out. Row i should hold 120 - 10i.
    const int scores[12] = {40, 110, 10, 120, 50, 60, 20, 70, 80, 90, 100, 30};
    for (int i = 0; i < 12; i++)
        add_profile(("p" + std::to_string(scores[i])).c_str(), scores[i], i);
    BestRow rows[BEST_MAX_ROWS];
    ASSERT_EQ(prf_rank_best(rows), 10);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(rows[i].score, 120 - 10 * i) << i;
        EXPECT_EQ(std::string(rows[i].name), "p" + std::to_string(rows[i].score));
    }
    EXPECT_EQ(rows[0].solved, 3);  // p120 was the fourth profile
}

TEST_F(BestTest, AveragesFromAnEditedFileAreConvertedSafely)
{
    // Whatever a profiles file holds in limit_average, the table converts it defined.
    struct Case {
        float average;
        int32_t row;
    };
    // NaN becomes 0, values beyond 32 bits stop at the nearest limit and the rest lose their
    // fraction towards zero. 2147483520 is the largest float below 2^31, so it must pass
    // unchanged.
    const Case cases[] = {
        {NAN, 0},           {INFINITY, INT32_MAX}, {-INFINITY, INT32_MIN},
        {3e9f, INT32_MAX},  {-3e9f, INT32_MIN},    {612.75f, 612},
        {-0.5f, 0},         {2147483520.0f, 2147483520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.average);
        dl_clear(&profiles);
        add_profile("edited", 10);
        ((Profile*)dl_get(&profiles, 0))->limit_average = c.average;
        BestRow rows[BEST_MAX_ROWS];
        ASSERT_EQ(prf_rank_best(rows), 1);
        EXPECT_EQ(rows[0].average, c.row);
    }
}

TEST_F(BestTest, ColumnsSitLeftCentreAndRight)
{
    BestRow rows[2];
    memset(rows, 0, sizeof(rows));
    strcpy(rows[0].name, "Ann");
    rows[0].solved = 7;
    rows[0].score = 900;
    strcpy(rows[1].name, "Bertrand");
    rows[1].solved = 12;
    rows[1].score = 45;
    SDL_FillRect(screen, NULL, 0);
    prf_draw_best(rows, 2);

    // The heading is centred on (320, 50) both ways: 13 glyphs.
    EXPECT_EQ(runs(50 - glyph_h / 2), (std::vector<std::pair<int, int>>{{255, 384}}));
    EXPECT_EQ(runs(50 - glyph_h / 2 - 1).size(), 0u);

    int y0 = 100, y1 = 100 + glyph_h + 2;
    EXPECT_EQ(runs(y0), (std::vector<std::pair<int, int>>{{50, 79}, {315, 324}, {560, 589}}));
    EXPECT_EQ(runs(y0 + glyph_h - 1), runs(y0));
    EXPECT_EQ(runs(y0 + glyph_h).size(), 0u);
    EXPECT_EQ(runs(y1), (std::vector<std::pair<int, int>>{{50, 129}, {310, 329}, {570, 589}}));
    EXPECT_EQ(runs(y1 + glyph_h).size(), 0u);

    // The menus find their fonts centred again.
    EXPECT_EQ(menu_manager.font->align, SFNT_HCENTER | SFNT_VCENTER);
    EXPECT_EQ(menu_manager.font_high->align, SFNT_HCENTER | SFNT_VCENTER);
}

TEST_F(BestTest, OnlyAReleaseLeavesAndTheScreenComesBackExactly)
{
    add_profile("Ann", 300);
    for (int dim : {0, 1}) {
        Config.dim_effect = dim;
        // A menu screen with black areas, where a keyed copy would let the table through.
        SDL_FillRect(screen, NULL, 0);
        SDL_Rect patch = {100, 90, 300, 60};
        SDL_FillRect(screen, &patch, SDL_MapRGB(screen->format, 200, 40, 40));
        std::string before = screen_bytes();
        // Cleared so that the check below shows prf_show_best setting it again, to a time not
        // before the call.
        last_ticks = 0;

        // The press, the motion and the button press must be passed over; the release of `a` is
        // the first event that leaves, so `b` is the one still queued.
        push(SDL_KEYDOWN, SDLK_a);
        push(SDL_MOUSEMOTION);
        push(SDL_MOUSEBUTTONDOWN);
        push(SDL_KEYUP, SDLK_a);
        push(SDL_KEYUP, SDLK_b);  // must still be waiting afterwards
        Uint32 start = SDL_GetTicks();
        prf_show_best();
        EXPECT_EQ(pending(), 1) << "dim " << dim;
        EXPECT_TRUE(screen_bytes() == before) << "dim " << dim;
        EXPECT_GE(last_ticks, (int)start);
        EXPECT_EQ(quit_requested, 0);
        SDL_Event e;
        // Empties the queue, otherwise the release of `b` would still be there when the second
        // pass counts.
        while (SDL_PollEvent(&e)) {
        }
    }
}

TEST_F(BestTest, ReleaseOfTheKeyThatOpenedTheTableIsNotALeave)
{
    add_profile("Ann", 300);
    // This release has no press seen by the table, so it is passed over. The press and release of
    // `x` then leave, with `b` remaining; had Return been enough, three events would be pending.
    push(SDL_KEYUP, SDLK_RETURN);  // the menu acted on its press
    push(SDL_KEYDOWN, SDLK_x);
    push(SDL_KEYUP, SDLK_x);
    push(SDL_KEYUP, SDLK_b);
    prf_show_best();
    EXPECT_EQ(pending(), 1);
}

TEST_F(BestTest, ButtonReleaseOrWindowCloseLeaves)
{
    add_profile("Ann", 300);
    // A button release counts without a press before it, unlike a key release.
    push(SDL_MOUSEBUTTONUP);
    prf_show_best();
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(quit_requested, 0);

    push(SDL_QUIT);
    prf_show_best();
    EXPECT_EQ(quit_requested, 1);
}

}  // namespace
