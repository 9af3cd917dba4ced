// The questions' key tables, answered through real SDL events.
#include "game/dialog.h"

#include "core/globals.h"
#include "game/gamestate.h"
#include "game_fixture.h"
#include "leveldata/levelset.h"
#include "shell/config.h"

namespace {

class DialogTest : public GameTest {};

enum Which { QUIT, RESTART, JUMP };

// Gives the three questions one signature, so that a single table can drive them all.
bool ask(Which which)
{
    return which == QUIT ? dialog_quit() : which == RESTART ? dialog_restart() : dialog_jump();
}

// A release alone answers these questions, without a press before it. A press does not: in the
// fifth quit case y goes down, but the answer is the no from releasing n. A quit event answers no
// and sets quit_requested.
TEST_F(DialogTest, YesAndNoKeysOfEachQuestion)
{
    struct Case {
        Which which;
        std::vector<SDL_Event> events;
        bool yes;
        int quit;
    } cases[] = {
        {QUIT, {key_down(SDLK_y), key_up(SDLK_y)}, true, 0},
        {QUIT, {key_up(SDLK_ESCAPE)}, true, 0},
        {QUIT, {key_up(SDLK_F4)}, true, 0},
        {QUIT, {key_up(SDLK_F3)}, false, 0},
        {QUIT, {key_down(SDLK_y), key_up(SDLK_a), key_up(SDLK_n)}, false, 0},
        {QUIT, {button_up(3, 5, 5)}, false, 0},
        {QUIT, {quit_event(), key_up(SDLK_y)}, false, 1},
        {RESTART, {key_up(SDLK_r)}, true, 0},
        {RESTART, {key_up(SDLK_F4)}, true, 0},
        {RESTART, {key_up(SDLK_ESCAPE), key_up(SDLK_F3)}, false, 0},
        {RESTART, {button_up(1, 5, 5)}, true, 0},
        {RESTART, {quit_event()}, false, 1},
        {JUMP, {key_up(SDLK_r), key_up(SDLK_F4), key_up(SDLK_y)}, true, 0},
        {JUMP, {key_up(SDLK_n)}, false, 0},
        {JUMP, {button_up(2, 5, 5)}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "question " << c.which << ", case of "
                                        << c.events.size() << " events");
        quit_requested = 0;
        bool yes = false;
        Script s;
        // All events of a case go into one step, so they wait in the queue together and the
        // question must pick its answer in their order.
        s.push_back(push(c.events));
        EXPECT_EQ(drive(s, [&] { yes = ask(c.which); }), "");
        EXPECT_EQ(yes, c.yes);
        EXPECT_EQ(quit_requested, c.quit);
        SDL_Event e;
        // An answer can leave later events unread, such as the y after the quit event. They are
        // drained here, or they would answer the next case's question.
        while (SDL_PollEvent(&e)) {
        }
    }
}

// F3 and F4 mean the opposite in the damaged-set question, and closing the window there
// changes nothing; a key counts only when it was pressed while the question was shown.
TEST_F(DialogTest, TheDamagedSetQuestion)
{
    LevelSet* broken = set_named("Broken");
    // These are assertions because the set is dereferenced next, and the table only makes sense
    // for a set marked as not valid.
    ASSERT_NE(broken, nullptr);
    ASSERT_EQ(broken->valid, 0);
    struct Case {
        std::vector<SDL_Event> events;
        int answer;
    } cases[] = {
        {{key_down(SDLK_F3), key_up(SDLK_F3)}, 1},
        {{key_down(SDLK_F4), key_up(SDLK_F4)}, 0},
        {{key_up(SDLK_RETURN), quit_event(), key_down(SDLK_y), key_up(SDLK_y)}, 1},
        {{motion(200, 100), key_down(SDLK_n), key_up(SDLK_n)}, 0},
        {{key_down(SDLK_ESCAPE), key_up(SDLK_ESCAPE)}, 0},
        {{button_up(1, 5, 5)}, 1},
        {{button_up(3, 5, 5)}, 0},
    };
    // Every case ends with the event that answers it, so no draining is needed between rounds. In
    // the third one the lone Return release and the quit event must both be passed over before y
    // counts.
    for (const Case& c : cases) {
        quit_requested = 0;
        // -1 is neither answer, so a question that never returned cannot pass for a no.
        int answer = -1;
        Script s;
        s.push_back(push(c.events));
        EXPECT_EQ(drive(s, [&] { answer = dialog_levelset_check(broken); }), "");
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(quit_requested, 0);
    }
    // A set that cannot be played, and one without errors that asks nothing.
    EXPECT_EQ(drive({push({key_down(SDLK_y), key_up(SDLK_y)})},
                    [] { EXPECT_EQ(dialog_levelset_check(set_named("Empty")), 0); }),
              "");
    // This call runs outside drive with no events scripted: a valid set has to return 1 at once.
    EXPECT_EQ(dialog_levelset_check(set_named("Steps")), 1);
}

}  // namespace
