// Screen transitions: the picture after each effect, and no effect once a quit is asked.
#include "graphics/fade.h"

#include "core/globals.h"
#include "shell/video.h"
#include "support/screentest.h"

namespace {

class FadeTest : public ScreenTest {
protected:
    FadeTest() : ScreenTest(64, 48) {}

    // A picture with black, a dark and a bright area, and its raw pixels.
    void draw_picture()
    {
        fill_rgb(screen, {0, 0, 0});
        for (int y = 0; y < 48; y++)
            for (int x = 16; x < 64; x++)
                put_rgb(screen, x, y, x < 40 ? Rgb{8, 4, 8} : Rgb{200, 100 + y, 4 * x});
        picture = pixels();
    }

    std::vector<Uint32> pixels()
    {
        std::vector<Uint32> all;
        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 64; x++)
                all.push_back(pixel_at(screen, x, y));
        return all;
    }

    // Milliseconds one call takes.
    template <typename F>
    Uint32 timed(F fn)
    {
        Uint32 start = SDL_GetTicks();
        fn();
        return SDL_GetTicks() - start;
    }

    std::vector<Uint32> picture;
};

}  // namespace

TEST_F(FadeTest, FadeInEndsExactlyOnThePictureAndFadeOutOnBlack)
{
    draw_picture();
    EXPECT_GE(timed(sdl_fade_in), 180u);  // nine frames, 20 ms apart
    EXPECT_EQ(pixels(), picture);
    EXPECT_GE(timed(sdl_fade_out), 180u);
    EXPECT_EQ(pixels(), std::vector<Uint32>(64 * 48, 0));
    sdl_fade_out();  // an all-black screen stays black
    EXPECT_EQ(pixels(), std::vector<Uint32>(64 * 48, 0));
    EXPECT_EQ(sdl_rect_count(), 0);
}

TEST_F(FadeTest, NothingHappensOnceQuitIsRequested)
{
    draw_picture();
    quit_requested = 1;
    EXPECT_LT(timed(sdl_fade_out), 100u);
    EXPECT_EQ(pixels(), picture);
    EXPECT_LT(timed(sdl_fade_in), 100u);
    EXPECT_EQ(pixels(), picture);
}
