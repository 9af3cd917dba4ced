// The menu manager driven by real SDL events over a small title screen: layout, drawing,
// highlight moves and their clicks, switches and ranges, key capture, the edit, fades.
#include "menu/manager.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sound.h"
#include "fixture.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "shell/config.h"

#include "core/globals.h"
#include "shell/video.h"
#include "support/display.h"

namespace {

const char* const kDifficulties[] = {"Easy", "Normal", "Hard", "Brainstorm"};

int callbacks = 0;
void count_callback()
{
    callbacks++;
}

// Main: [separator, "Play" (2), separator, "Options", "Quit" (1)]
// Options: ["Difficulty:", "Volume: ", "Up", "Right", "Profile Name", separator, "Back"]
class ManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_sdl_once();
        snprintf(install_dir, sizeof(install_dir), "%s", dir.path().c_str());
        write_menu_assets(dir.path());
        memset(&Config, 0, sizeof(Config));
        Config.difficulty = 1;
        Config.volume = 6;
        Config.key_up = 273;
        Config.key_right = 275;
        snprintf(Config.profile_name, sizeof(Config.profile_name), "Ann");
        open_audio();
        sdl_setvideomode(kTitleW, kTitleH, 16, 0);
        MM_Crt(kTitleW / 2, kTitleH - 100, ssur_load("gfx/title.bmp", 0),
               ssur_load("gfx/logo.bmp", 0), sfnt_load_fixed("gfx/f_yellow.bmp", kGlyphW),
               sfnt_load_fixed("gfx/f_white.bmp", kGlyphW));
        for (int k = 32; k <= 127; k++)
            menu_manager.allowed_keys[k] = 1;
        for (int k = 273; k <= 276; k++)
            menu_manager.allowed_keys[k] = 1;
        main_menu = M_Crt();
        options = M_Crt();
        MM_Add(main_menu);
        MM_Add(options);
        M_Add(main_menu, ME_Crt(""));
        M_Add(main_menu, play = ME_CrtAction("Play", 2));
        M_Add(main_menu, ME_Crt(""));
        M_Add(main_menu, to_options = ME_CrtSub("Options", options));
        M_Add(main_menu, quit = ME_CrtAction("Quit", 1));
        M_Add(options, difficulty =
                           ME_CrtSwitch("Difficulty:", &Config.difficulty, kDifficulties, 4));
        M_Add(options, volume = ME_CrtRange("Volume: ", &Config.volume, 1, 8));
        M_Add(options, up = ME_CrtKey("Up", &Config.key_up));
        M_Add(options, right = ME_CrtKey("Right", &Config.key_right));
        M_Add(options, edit = ME_CrtEdit("Profile Name", Config.profile_name, 11));
        M_Add(options, ME_Crt(""));
        M_Add(options, back = ME_CrtSub("Back", main_menu));
        difficulty->callback = count_callback;
        volume->callback = count_callback;
        right->callback = count_callback;
        callbacks = 0;
        MM_Adj();
        MM_Shw(1);
        silence();
    }

    void TearDown() override
    {
        MM_Dst();
        close_audio();
    }

    // One frame of the menu loop after an event.
    void frame(int ms = 1)
    {
        M_Hd(menu_manager.current_menu);
        M_Upd(menu_manager.current_menu, ms);
        M_Shw(menu_manager.current_menu);
        sdl_flush_rects();
    }

    void enter_options()
    {
        menu_manager.current_menu = options;
        frame();
        silence();
    }

    TempDir dir;
    Menu *main_menu, *options;
    MenuEntry *play, *to_options, *quit;
    MenuEntry *difficulty, *volume, *up, *right, *edit, *back;
};

TEST_F(ManagerTest, LayoutCentresTheColumnOneFontHeightPerLine)
{
    // Main has 5 lines of 16 pixels centred on y = 284.
    int expected_y[] = {252, 268, 284, 300, 316};
    int i = 0;
    for (DynNode* n = main_menu->entries.head.next; n != &main_menu->entries.tail; n = n->next) {
        MenuEntry* e = (MenuEntry*)n->item;
        EXPECT_EQ(e->x, 256);
        EXPECT_EQ(e->y, expected_y[i++]);
    }
    EXPECT_EQ(menu_manager.logo_x, 206);
    EXPECT_EQ(menu_manager.logo_y, 50);
    EXPECT_EQ(menu_manager.font->align, 36);
    EXPECT_EQ(menu_manager.font_high->align, 36);
}

TEST_F(ManagerTest, ShowDrawsBackgroundLogoAndTheHighlightedEntry)
{
    EXPECT_EQ(screen->w, kTitleW);
    EXPECT_EQ(screen->h, kTitleH);
    EXPECT_TRUE(near_colour(pixel_at(250, 60), SDL_Color{200, 0, 0, 0}));  // logo
    EXPECT_TRUE(near_colour(pixel_at(5, 5), kBackground));
    EXPECT_EQ(main_menu->current, play);
    EXPECT_TRUE(near_colour(pixel_at(play->x, play->y), kWhite));
    EXPECT_TRUE(near_colour(pixel_at(quit->x, quit->y), kYellow));
    EXPECT_EQ(quit->left, 256 - 20);  // "Quit": 4 glyphs of 10
}

TEST_F(ManagerTest, HideRestoresTheBackgroundUnderEveryCaption)
{
    sdl_clear_rects();
    M_Hd(main_menu);
    EXPECT_TRUE(near_colour(pixel_at(play->x, play->y), kBackground));
    EXPECT_TRUE(near_colour(pixel_at(quit->x, quit->y), kBackground));
    ASSERT_EQ(sdl_rect_count(), 3);  // the two separators add nothing
    SDL_Rect r = sdl_rect_at(0);
    EXPECT_EQ(r.x, play->left);
    EXPECT_EQ(r.y, play->top);
    EXPECT_EQ(r.w, 40);
    EXPECT_EQ(r.h, 16);
}

TEST_F(ManagerTest, ShowWithAnEmptyMenuEndsTheProgram)
{
    menu_manager.current_menu = M_Crt();
    MM_Add(menu_manager.current_menu);
    EXPECT_EXIT(MM_Shw(1), testing::ExitedWithCode(1),
                "MM_Shw\\(\\): Ups\\.\\.\\. no current or empty menu defined!\n");
}

TEST_F(ManagerTest, KeysMoveWithoutWrapAroundSkipSeparatorsAndAlwaysClick)
{
    EXPECT_EQ(key_down(SDLK_UP), 0);  // over the leading separator: nothing
    EXPECT_EQ(main_menu->current, play);
    EXPECT_EQ(clicks(), 1);
    key_down(SDLK_DOWN);  // over the separator between
    EXPECT_EQ(main_menu->current, to_options);
    EXPECT_EQ(to_options->fade, 0);
    key_down(SDLK_DOWN);
    key_down(SDLK_DOWN);  // on the last entry: stays
    EXPECT_EQ(main_menu->current, quit);
    EXPECT_EQ(clicks(), 4);
    EXPECT_EQ(key_down(SDLK_RETURN), 1);  // "Quit" returns its code
}

TEST_F(ManagerTest, PointerHighlightsWhatItTouchesWithOneClickPerChange)
{
    motion(quit->x, quit->y);
    EXPECT_EQ(main_menu->current, quit);
    motion(quit->left, quit->top);  // still within "Quit"
    motion(quit->left + quit->width - 1, quit->top + quit->height - 1);
    EXPECT_EQ(clicks(), 1);
    motion(to_options->x, to_options->y);
    EXPECT_EQ(main_menu->current, to_options);
    EXPECT_EQ(clicks(), 2);
    // A separator line, beside the column and just past a rectangle change nothing.
    MenuEntry* separator = (MenuEntry*)dl_get(&main_menu->entries, 2);
    motion(separator->x, separator->y);
    motion(5, to_options->y);
    motion(to_options->left + to_options->width, to_options->y);
    EXPECT_EQ(main_menu->current, to_options);
    EXPECT_EQ(clicks(), 2);
    // The tap activates what is highlighted, wherever it is released.
    EXPECT_EQ(button_up(SDL_BUTTON_LEFT), 0);
    EXPECT_EQ(menu_manager.current_menu, options);
}

TEST_F(ManagerTest, SubmenusIgnoreTheDirectionAndMenusKeepTheirHighlight)
{
    key_down(SDLK_DOWN);
    key_down(SDLK_RETURN);  // "Options"
    ASSERT_EQ(menu_manager.current_menu, options);
    EXPECT_EQ(options->current, difficulty);
    for (int i = 0; i < 5; i++)
        key_down(SDLK_DOWN);  // down to "Back", over the separator
    EXPECT_EQ(options->current, back);
    key_down(SDLK_LEFT);  // "Back" with Left works like Return
    EXPECT_EQ(menu_manager.current_menu, main_menu);
    EXPECT_EQ(main_menu->current, to_options);
    EXPECT_EQ(button_up(3), 0);  // another button: backwards, still opens
    EXPECT_EQ(menu_manager.current_menu, options);
    EXPECT_EQ(options->current, back);
}

TEST_F(ManagerTest, SwitchesAndRangesWrapAtBothEnds)
{
    enter_options();
    struct Step {
        MenuEntry* entry;
        int start, key, result;
    };
    const Step steps[] = {
        {difficulty, 0, SDLK_LEFT, 3},  {difficulty, 3, SDLK_RIGHT, 0},
        {difficulty, 1, SDLK_RETURN, 2}, {volume, 1, SDLK_LEFT, 8},
        {volume, 8, SDLK_RIGHT, 1},     {volume, 6, SDLK_LEFT, 5},
    };
    for (const Step& s : steps) {
        options->current = s.entry;
        *(int*)s.entry->value = s.start;
        silence();
        callbacks = 0;
        EXPECT_EQ(key_down(s.key), 0);
        EXPECT_EQ(*(int*)s.entry->value, s.result) << s.entry->name << " from " << s.start;
        EXPECT_EQ(callbacks, 1);
        EXPECT_EQ(clicks(), 1);
    }
    options->current = difficulty;
    Config.difficulty = 3;
    button_up(SDL_BUTTON_LEFT);
    EXPECT_EQ(Config.difficulty, 0);
}

TEST_F(ManagerTest, KeyCaptureTakesTheFirstAcceptableReleasedKey)
{
    enter_options();
    options->current = right;
    EXPECT_EQ(key_down(SDLK_RETURN), 0);  // activation on the press, without a click
    EXPECT_EQ(Config.key_right, 0);
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(callbacks, 1);
    frame();
    EXPECT_STREQ(right->caption, "Right: ???");
    // While waiting, presses, taps and motion change nothing.
    key_down(SDLK_DOWN);
    button_up(SDL_BUTTON_LEFT);
    motion(back->x, back->y);
    EXPECT_EQ(options->current, right);
    EXPECT_EQ(menu_manager.current_menu, options);
    // Return is not allowed, Up is bound to "Up": both are refused.
    key_up(SDLK_RETURN);
    key_up(SDLK_UP);
    EXPECT_EQ(Config.key_right, 0);
    key_up('a');
    EXPECT_EQ(Config.key_right, 'a');
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(clicks(), 0);
    // Activated with the Right arrow itself, its release binds it again at once.
    key_down(SDLK_RIGHT);
    EXPECT_EQ(Config.key_right, 0);
    key_up(SDLK_RIGHT);
    EXPECT_EQ(Config.key_right, SDLK_RIGHT);
    // Codes beyond the key table never index it.
    key_down(SDLK_RETURN);
    key_up(400);
    EXPECT_EQ(Config.key_right, 0);
}

TEST_F(ManagerTest, EditTypesUnicodeCharactersUpToItsLongestText)
{
    enter_options();
    options->current = edit;
    key_down(SDLK_BACKSPACE, 8);
    EXPECT_STREQ(Config.profile_name, "An");
    for (const char* p = "n Bo Cy Dee"; *p; p++)
        key_down(*p, *p);  // the space key is 32 too
    EXPECT_STREQ(Config.profile_name, "Ann Bo Cy D");  // the twelfth is refused
    EXPECT_EQ(edit->min, 11);
    for (int i = 0; i < 14; i++)
        key_down(SDLK_BACKSPACE, 8);  // more than there is: stops at empty
    EXPECT_STREQ(Config.profile_name, "");
    EXPECT_EQ(edit->min, 0);
    key_down('e', 0xE9);  // the low byte of the character the key produced
    key_down('q', 0);     // no character at all: nothing
    key_down(SDLK_F1, 0); // not a text key
    EXPECT_STREQ(Config.profile_name, "\xE9");
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(key_down(SDLK_RETURN), 0);  // an edit entry does nothing on activation
    EXPECT_EQ(menu_manager.current_menu, options);
}

TEST_F(ManagerTest, LeftEntryFadesFromWhiteBackToYellow)
{
    key_down(SDLK_DOWN);
    frame(455);
    EXPECT_NEAR(play->fade, 127.4, 0.01);
    EXPECT_EQ(to_options->fade, 0);
    SDL_Color half = pixel_at(play->x, play->y);  // white at level 127 over yellow
    EXPECT_TRUE(near_colour(half, SDL_Color{255, 255, 128, 0}, 16))
        << (int)half.r << "," << (int)half.g << "," << (int)half.b;
    EXPECT_TRUE(near_colour(pixel_at(to_options->x, to_options->y), kWhite));
    frame(456);
    EXPECT_EQ(play->fade, 255);
    EXPECT_TRUE(near_colour(pixel_at(play->x, play->y), kYellow));
    frame(1000);
    EXPECT_EQ(play->fade, 255);
}

// The same scripted passes of the menu loop drawn whole (every entry erased and drawn, as
// the design's loop does) and by changes: the screens must agree after every pass, the
// display copy must hold everything drawn, and passes that change nothing send nothing.
class RefreshTest : public ManagerTest {
protected:
    void TearDown() override
    {
        display::unwatch();
        ManagerTest::TearDown();
    }

    struct Pictures {
        std::vector<uint64_t> screens;
        std::string unsent;
        int idle_sends = -1;  // flushes that sent something in the last, quiet passes
    };

    Pictures run(bool whole)
    {
        using Event = std::function<void()>;
        std::vector<Event> script;
        auto wait = [&script](int passes) { script.insert(script.end(), passes, Event()); };
        wait(5);
        script.push_back([this] { motion(quit->x, quit->y); });  // the highlight follows
        wait(20);                                                // "Play" fading
        script.push_back([this] { motion(quit->x + 5, quit->y); });
        script.push_back([] { key_down(SDLK_UP); });
        wait(10);
        script.push_back([] { key_down(SDLK_RETURN); });  // into the options
        wait(10);
        script.push_back([] { key_down(SDLK_RIGHT); });   // "Difficulty: Hard"
        wait(5);
        script.push_back([] { key_down(SDLK_DOWN); });
        script.push_back([] { key_down(SDLK_LEFT); });    // "Volume: 5"
        script.push_back([this] { motion(back->x, back->y); });
        wait(5);
        script.push_back([] { button_up(1); });           // back to the main menu
        wait(250);                                        // every fade ends
        const size_t quiet = script.size();
        for (int i = 0; i < 30; i++)                      // the pointer within the current entry
            script.push_back([this, i] { motion(to_options->x - 10 + i % 20, to_options->y); });

        Pictures pictures;
        display::watch();
        for (size_t i = 0; i < script.size(); i++) {
            if (i == quiet)
                display::sends();
            if (whole)
                M_Hd(menu_manager.current_menu);
            if (script[i])
                script[i]();
            M_Upd(menu_manager.current_menu, 5);
            if (whole)
                M_Shw(menu_manager.current_menu);
            else
                M_Rfr(menu_manager.current_menu);
            sdl_flush_rects();
            pictures.screens.push_back(display::screen_hash());
            std::string behind = display::differs_from_screen();
            if (pictures.unsent.empty() && !behind.empty())
                pictures.unsent = "after pass " + std::to_string(i) + ": " + behind;
        }
        pictures.idle_sends = display::sends();
        display::unwatch();
        return pictures;
    }
};

TEST_F(RefreshTest, ChangeOnlyDrawingShowsWhatTheWholeRedrawShowsAfterEveryPass)
{
    Pictures whole = run(true);
    EXPECT_EQ(whole.unsent, "");
    EXPECT_EQ(Config.difficulty, 2);
    EXPECT_EQ(Config.volume, 5);
    // The same title screen again, from the start.
    ManagerTest::TearDown();
    ManagerTest::SetUp();
    Pictures changes = run(false);
    EXPECT_EQ(changes.unsent, "");
    EXPECT_EQ(changes.idle_sends, 0) << "passes that change nothing send nothing";
    ASSERT_EQ(changes.screens.size(), whole.screens.size());
    for (size_t i = 0; i < whole.screens.size(); i++)
        ASSERT_EQ(changes.screens[i], whole.screens[i]) << "the screens differ after pass " << i;
}

TEST_F(RefreshTest, NothingChangedQueuesNothing)
{
    M_Rfr(main_menu);  // MM_Shw drew the menu: nothing is left to draw
    EXPECT_EQ(sdl_rect_count(), 0);
    motion(quit->x, quit->y);
    M_Rfr(main_menu);
    EXPECT_EQ(sdl_rect_count(), 2) << "the entry that lost the highlight and the new one";
    sdl_flush_rects();
    M_Upd(main_menu, 1000);  // the fade has ended
    M_Rfr(main_menu);
    sdl_flush_rects();
    M_Rfr(main_menu);
    EXPECT_EQ(sdl_rect_count(), 0);

    // Another menu in its place, then a caption as wide as before: drawn again.
    menu_manager.current_menu = options;
    M_Rfr(options);
    EXPECT_GT(sdl_rect_count(), 0);
    sdl_flush_rects();
    Config.volume = 3;
    M_Rfr(options);
    EXPECT_EQ(sdl_rect_count(), 1);
    sdl_flush_rects();
}

}  // namespace
