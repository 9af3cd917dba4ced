// Modal screens: what ends the wait, and the picture put back exactly.
#include "graphics/modal.h"

#include <vector>

#include "core/globals.h"
#include "shell/config.h"
#include "support/screentest.h"

namespace {

class ModalTest : public ScreenTest {
protected:
    ModalTest() : ScreenTest(64, 48) {}

    void SetUp() override
    {
        ScreenTest::SetUp();
        Config.dim_effect = 0;
        quit_requested = 0;
        SDL_Event e;
        // Empties the queue, since events left by an earlier test could end a wait too soon or
        // upset the count from pending().
        while (SDL_PollEvent(&e)) {
        }
    }

    void TearDown() override
    {
        // The flag is global, so it is cleared here to keep a quit from reaching later tests.
        quit_requested = 0;
        ScreenTest::TearDown();
    }

    static void push_key(Uint8 type, SDLKey key)
    {
        SDL_Event e = {};
        e.type = type;
        e.key.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }

    static void push_type(Uint8 type)
    {
        SDL_Event e = {};
        e.type = type;
        SDL_PushEvent(&e);
    }

    static int pending()
    {
        // SDL_PeepEvents doesn't gather new input by itself, so the queue is pumped first.
        // SDL_PEEKEVENT leaves the events in place, and at most 16 are counted.
        SDL_PumpEvents();
        SDL_Event e[16];
        return SDL_PeepEvents(e, 16, SDL_PEEKEVENT, SDL_ALLEVENTS);
    }
};

TEST_F(ModalTest, OnlyAKeyPressedDuringTheWaitOrAButtonEndsIt)
{
    // The release of the key that opened the screen is passed over.
    push_key(SDL_KEYUP, SDLK_RETURN);
    push_key(SDL_KEYDOWN, SDLK_a);
    push_key(SDL_KEYUP, SDLK_a);
    push_type(SDL_MOUSEBUTTONUP);
    // The wait uses up three events: the stray release of Return, then the press and release of
    // 'a', which end it. One event remains for the second wait.
    modal_wait_release(true);
    EXPECT_EQ(pending(), 1) << "the button release is left for later";

    modal_wait_release(true);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(quit_requested, 0);
}

TEST_F(ModalTest, AQuitEndsTheWaitOnlyWhenAsked)
{
    push_type(SDL_QUIT);
    modal_wait_release(true);
    EXPECT_EQ(quit_requested, 1);

    quit_requested = 0;
    push_type(SDL_QUIT);
    push_type(SDL_MOUSEBUTTONUP);
    // The quit is taken from the queue and recorded, but it doesn't end this wait. The button
    // release pushed after it does.
    modal_wait_release(false);
    EXPECT_EQ(quit_requested, 1) << "the request is kept for the loop";
    EXPECT_EQ(pending(), 0) << "the wait went on to the button release";
}

TEST_F(ModalTest, RestorePutsThePictureBackWithoutItsKeyAndTakesFreshTicks)
{
    fill_rgb(screen, {0, 0, 0});
    put_rgb(screen, 10, 10, {200, 40, 40});
    std::vector<Uint32> before;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++)
            before.push_back(pixel_at(screen, x, y));

    SDL_Surface* saved = modal_save();
    ASSERT_NE(saved, nullptr);
    // With a colour key, the black pixels would be skipped when the copy is drawn back, and the
    // white picture would show through.
    EXPECT_EQ(saved->flags & SDL_SRCCOLORKEY, 0u);
    fill_rgb(screen, {255, 255, 255});  // the modal screen's own picture

    // SDL's tick count is not negative, so -1 marks a value that modal_restore has to replace.
    last_ticks = -1;
    modal_restore(saved);
    std::vector<Uint32> after;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++)
            after.push_back(pixel_at(screen, x, y));
    EXPECT_EQ(after, before) << "black pixels of the copy cover the modal picture";
    EXPECT_GE(last_ticks, 0);

    modal_restore(nullptr);  // nothing to put back: only shown again
}

}  // namespace
