// The menu tree built over the test title screen and played through with real events:
// where the highlight starts and returns, the actions, profiles created, cleared and
// deleted through the menus, key bindings, sound and the saved level-set index.
#include "menu/tree.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/sound.h"
#include "fixture.h"
#include "leveldata/catalogue.h"
#include "menu/manager.h"
#include "profiles/profile.h"
#include "shell/config.h"

#include "core/globals.h"
#include "shell/video.h"

namespace {

// Menus in the order the tree adds them.
enum {
    // The values are positions in menu_manager.menus, counted from MAIN = 0 to CONTROLS = 12. A
    // menu added to or moved within the tree needs the same change here, or menu_at returns a
    // different menu.
    MAIN, OPTIONS, AUDIO, NEW_GAME, EDIT_PROFILES, DELETE_PROFILE, CLEAR_PROFILE,
    CREATE_PROFILE, DELETE_CONFIRM, CLEAR_CONFIRM, CREATE_CONFIRM, GRAPHICS, CONTROLS,
};

Menu* menu_at(int index)
{
    return (Menu*)dl_get(&menu_manager.menus, index);
}

MenuEntry* entry_at(int menu, int index)
{
    return (MenuEntry*)dl_get(&menu_at(menu)->entries, index);
}

Menu* shown()
{
    return menu_manager.current_menu;
}

std::string current_name()
{
    return shown()->current->name;
}

// Walks the list between its two end markers, `head` and `tail`, which carry no option. The texts
// are copied, so the result stays valid when the entry's options are replaced.
std::vector<std::string> options_of(MenuEntry* entry)
{
    std::vector<std::string> out;
    for (DynNode* n = entry->options.head.next; n != &entry->options.tail; n = n->next)
        out.push_back((const char*)n->item);
    return out;
}

// Each test gets a fresh tree over two profiles, Vandrel and Ann, and two level sets, classic and
// extra. Tests act through key and button events and then read Config, `profiles` and the menus,
// which are globals shared between tests.
class TreeTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_sdl_once();
        snprintf(install_dir, sizeof(install_dir), "%s", dir.path().c_str());
        write_menu_assets(dir.path());
        make_dirs(dir.path() + "/levels");
        write_file(dir.path() + "/levels/classic", "");
        write_file(dir.path() + "/levels/extra", "");
        memset(&Config, 0, sizeof(Config));
        cfg_defaults();
        Config.fullscreen = 0;
        Config.dim_effect = 0;
        // Comes after cfg_defaults, so the defaults cannot replace it, and before menu_build,
        // which has to cope with an index that is out of range.
        Config.levelset_index = saved_levelset_index;
        // The list owns its profiles: with DL_AUTODELETE and prf_free, the dl_clear in TearDown
        // releases them.
        dl_init(&profiles, DL_AUTODELETE, prf_free);
        prf_create("Vandrel");
        prf_create("Ann");
        prf_update_names();
        capture([] { levelset_scan(); });
        open_audio();
        sdl_setvideomode(512, 384, 16, 0);  // the first window of the start-up
        menu_build();
        MM_Shw(1);
        silence();
    }

    void TearDown() override
    {
        // Taken down in the reverse of the order in SetUp: menus first, then audio, then the two
        // lists of names, and the profiles last.
        MM_Dst();
        close_audio();
        levelset_free_names();
        prf_free_names();
        dl_clear(&profiles);
    }

    // One frame of the menu loop, so captions and rectangles are current.
    void frame()
    {
        M_Hd(shown());
        M_Upd(shown(), 1);
        M_Shw(shown());
        sdl_flush_rects();
    }

    // Presses Down until the named entry is highlighted, then Return.
    void choose(const char* name)
    {
        // The bound of 12 presses ends the search when the name is not in this menu, and the
        // assertion then reports where the highlight stopped. That assertion leaves choose but not
        // go_to, which carries on with its next name.
        for (int i = 0; i < 12 && current_name() != name; i++)
            key_down(SDLK_DOWN);
        ASSERT_EQ(current_name(), name);
        key_down(SDLK_RETURN);
        frame();
    }

    // Each name is looked up in the menu that the previous one opened, so a path such as
    // {"Options", "Audio"} walks down two levels from MAIN.
    void go_to(std::initializer_list<const char*> path)
    {
        for (const char* name : path)
            choose(name);
    }

    // The three "Profile:" switches: New Game, Clear Profile, Delete Profile.
    std::vector<MenuEntry*> profile_switches()
    {
        return {entry_at(NEW_GAME, 4), entry_at(CLEAR_PROFILE, 0), entry_at(DELETE_PROFILE, 0)};
    }

    // The edit entry must be highlighted. Backspaces empty it first, because typed characters are
    // added to the text already there. 8 is the ASCII backspace code, passed as the character of
    // the key.
    void type_profile_name(const char* name)
    {
        for (int i = 0; i < 12; i++)
            key_down(SDLK_BACKSPACE, 8);
        for (const char* p = name; *p; p++)
            key_down(*p, *p);
    }

    TempDir dir;
    int saved_levelset_index = 0;
};

TEST_F(TreeTest, MainIsShownWithNewGameHighlightedAndTheCreditsBurnedIn)
{
    ASSERT_EQ(menu_manager.menus.count, 13);
    EXPECT_EQ(shown(), menu_at(MAIN));
    EXPECT_EQ(current_name(), "New Game");
    EXPECT_TRUE(near_colour(pixel_at(kTitleW / 2, entry_at(MAIN, 0)->y), kWhite));
    EXPECT_EQ(menu_manager.menu_x, kTitleW / 2);
    EXPECT_EQ(menu_manager.menu_y, kTitleH - 100);
    // The tiny font's green blocks sit at both bottom corners of the background.
    SDL_Color green = {0, 255, 0, 0};
    EXPECT_TRUE(near_colour(pixel_at(kTitleW - 5, kTitleH - 3), green));
    EXPECT_TRUE(near_colour(pixel_at(1, kTitleH - 3), green));
    EXPECT_TRUE(near_colour(pixel_at(kTitleW / 2, kTitleH - 3), kBackground));
    // Every menu starts on its first selectable entry.
    const char* firsts[] = {"New Game", "Controls", "Sound: ", "Start", "Create Profile",
                            "Profile:", "Profile:", "Profile Name", "Yes", "Yes", "Yes",
                            "Animations:", "Up"};
    for (int i = 0; i < 13; i++)
        EXPECT_STREQ(menu_at(i)->current->name, firsts[i]) << i;
}

TEST_F(TreeTest, OptionsThenBackReturnsToMainOnOptions)
{
    go_to({"Options"});
    EXPECT_EQ(shown(), menu_at(OPTIONS));
    EXPECT_EQ(current_name(), "Controls");
    go_to({"Back"});
    EXPECT_EQ(shown(), menu_at(MAIN));
    // MAIN keeps its own highlight while another menu is shown, so Back finds it on the entry that
    // was chosen.
    EXPECT_EQ(current_name(), "Options");
}

TEST_F(TreeTest, ActionsReturnTheirCodes)
{
    go_to({"New Game"});
    EXPECT_EQ(key_down(SDLK_RETURN), 2);  // "Start"
    go_to({"Back"});
    for (int i = 0; i < 3; i++)
        key_down(SDLK_UP);
    // The presses below are counted from "New Game": one Down reaches "Best Profiles" and two more
    // reach "Quit", so the starting point is checked first.
    EXPECT_EQ(current_name(), "New Game");
    key_down(SDLK_DOWN);
    EXPECT_EQ(key_down(SDLK_RETURN), 3);  // "Best Profiles"
    key_down(SDLK_DOWN);
    key_down(SDLK_DOWN);
    EXPECT_EQ(button_up(SDL_BUTTON_LEFT), 1);  // "Quit"
}

TEST_F(TreeTest, CreatingAProfileUpdatesAllThreeSwitches)
{
    Config.profile_index = 1;
    go_to({"New Game", "Edit Profiles", "Create Profile"});
    EXPECT_EQ(shown(), menu_at(CREATE_PROFILE));
    type_profile_name("Cy");
    frame();
    EXPECT_STREQ(entry_at(CREATE_PROFILE, 0)->caption, "Profile Name: Cy");
    go_to({"Create Profile", "Yes"});
    EXPECT_EQ(shown(), menu_at(CREATE_PROFILE));
    EXPECT_EQ(profiles.count, 3);
    EXPECT_EQ(Config.profile_index, 0);
    // The three switches hold separate option lists, so each has to be refilled; the highest index
    // is one less than the three names.
    for (MenuEntry* e : profile_switches()) {
        EXPECT_EQ(options_of(e), (std::vector<std::string>{"Vandrel", "Ann", "Cy"}));
        EXPECT_EQ(e->max, 2);
    }
    // The same name again: the warning, nothing added, the first profile chosen again.
    Config.profile_index = 2;
    Captured again = capture([&] { go_to({"Create Profile", "Yes"}); });
    EXPECT_EQ(again.out, "WARNING: profile 'Cy' already exists\n");
    EXPECT_EQ(profiles.count, 3);
    EXPECT_EQ(Config.profile_index, 0);
    // "No" changes nothing.
    key_down(SDLK_UP);
    // Typing goes to the highlighted entry, hence the Up press from "Create Profile" to the name
    // field.
    type_profile_name("Dee");
    go_to({"Create Profile", "No"});
    EXPECT_EQ(shown(), menu_at(CREATE_PROFILE));
    EXPECT_EQ(profiles.count, 3);
}

TEST_F(TreeTest, AnEmptyProfileNameCreatesOneProfileOnce)
{
    go_to({"New Game", "Edit Profiles", "Create Profile"});
    type_profile_name("");
    go_to({"Create Profile", "Yes"});
    EXPECT_EQ(profiles.count, 3);
    EXPECT_EQ(options_of(entry_at(NEW_GAME, 4)).back(), "");
    Captured again = capture([&] { go_to({"Create Profile", "Yes"}); });
    EXPECT_EQ(again.out, "WARNING: profile '' already exists\n");
    EXPECT_EQ(profiles.count, 3);
}

TEST_F(TreeTest, ClearingKeepsTheProfileInItsPlaceWithNothingSolved)
{
    Profile* ann = (Profile*)dl_get(&profiles, 1);
    ann->total_score = 900;
    ann->levels_solved = 4;
    go_to({"New Game", "Edit Profiles", "Clear Profile"});
    EXPECT_EQ(shown(), menu_at(CLEAR_PROFILE));
    key_down(SDLK_RIGHT);  // "Profile:" from Vandrel to Ann
    EXPECT_EQ(Config.profile_index, 1);
    go_to({"Clear Profile", "Yes"});
    EXPECT_EQ(shown(), menu_at(CLEAR_PROFILE));
    // The comparison with the earlier pointer comes before the reads through it, which are valid
    // only while the list still holds that item.
    EXPECT_EQ(dl_get(&profiles, 1), ann);
    EXPECT_STREQ(ann->name, "Ann");
    EXPECT_EQ(ann->total_score, 0);
    EXPECT_EQ(ann->levels_solved, 0);
    EXPECT_EQ(Config.profile_index, 1);
    EXPECT_EQ(options_of(entry_at(CLEAR_PROFILE, 0)).size(), 2u);
}

TEST_F(TreeTest, DeletingRemovesTheProfileEverywhereButNeverTheLast)
{
    go_to({"New Game", "Edit Profiles", "Delete Profile"});
    key_down(SDLK_LEFT);  // wraps from Vandrel to Ann
    EXPECT_EQ(Config.profile_index, 1);
    go_to({"Delete Profile", "Yes"});
    EXPECT_EQ(shown(), menu_at(DELETE_PROFILE));
    EXPECT_EQ(profiles.count, 1);
    // Index 1 no longer exists once Ann is gone, so the selection goes back to 0, which stays
    // valid because deleting the last profile is refused.
    EXPECT_EQ(Config.profile_index, 0);
    for (MenuEntry* e : profile_switches())
        EXPECT_EQ(options_of(e), std::vector<std::string>{"Vandrel"});
    Captured last = capture([&] { go_to({"Delete Profile", "Yes"}); });
    EXPECT_EQ(last.out, "WARNING: last profile cannot be deleted\n");
    EXPECT_EQ(shown(), menu_at(DELETE_PROFILE));
    EXPECT_EQ(profiles.count, 1);
    EXPECT_EQ(Config.profile_index, 0);
}

TEST_F(TreeTest, KeyBindingsRefuseTheGamesOwnKeysAndKeysInUse)
{
    go_to({"Options", "Controls"});
    EXPECT_EQ(shown(), menu_at(CONTROLS));
    for (int i = 0; i < 4; i++)
        key_down(SDLK_DOWN);
    EXPECT_EQ(current_name(), "Undo");
    key_down(SDLK_RETURN);
    frame();
    EXPECT_STREQ(shown()->current->caption, "Undo: ???");
    const int refused[] = {SDLK_ESCAPE, 'f', 'p', 'r', SDLK_F12, SDLK_UP, SDLK_RETURN,
                           SDLK_TAB, SDLK_F15};
    // A refused key leaves the binding at 0 and the entry still waiting, which lets the loop try
    // them one after another without a new Return. The key is taken on its release, not its press.
    for (int k : refused) {
        key_up(k);
        EXPECT_EQ(Config.key_undo, 0) << k;
    }
    key_up(SDLK_F11);
    EXPECT_EQ(Config.key_undo, SDLK_F11);
    frame();
    EXPECT_STREQ(shown()->current->caption, "Undo: F11");
    key_down(SDLK_UP);  // "Right"
    key_down(SDLK_RETURN);
    key_up('a');
    EXPECT_EQ(Config.key_right, 'a');
    frame();
    EXPECT_STREQ(shown()->current->caption, "Right: 'a'");
}

TEST_F(TreeTest, SoundAndVolumeTakeEffectAtOnce)
{
    go_to({"Options", "Audio"});
    key_down(SDLK_RETURN);  // "Sound: " On -> Off
    EXPECT_EQ(Config.sound_on, 0);
    EXPECT_EQ(sound_enabled, 0);
    frame();
    EXPECT_STREQ(shown()->current->caption, "Sound:  Off");
    key_down(SDLK_DOWN);
    // Setting the lowest step directly makes the next Left wrap round to the highest.
    Config.volume = 1;
    key_down(SDLK_LEFT);  // wraps to 8
    EXPECT_EQ(Config.volume, 8);
    // Mix_Volume with -1 for the volume only reports the level, averaged over the channels. Step 1
    // gives 16 and step 8 gives 127, one below the 128 that sixteen per step would make.
    EXPECT_EQ(Mix_Volume(-1, -1), 127);
    key_down(SDLK_RIGHT);  // wraps to 1
    EXPECT_EQ(Mix_Volume(-1, -1), 16);
    key_down(SDLK_UP);
    key_down(SDLK_RETURN);
    EXPECT_EQ(sound_enabled, 1);
}

class TreeWithStaleLevelsetTest : public TreeTest {
protected:
    void SetUp() override
    {
        // Valid indexes are 0 and 1. The assignment has to come before the base SetUp, which
        // copies it into Config and builds the tree from it.
        saved_levelset_index = 5;  // a saved index past the two sets of the folder
        TreeTest::SetUp();
    }
};

TEST_F(TreeWithStaleLevelsetTest, StartsOnTheFirstLevelSet)
{
    EXPECT_EQ(Config.levelset_index, 0);
    go_to({"New Game"});
    EXPECT_STREQ(entry_at(NEW_GAME, 3)->caption, "Levelset: classic");
    EXPECT_EQ(options_of(entry_at(NEW_GAME, 3)),
              (std::vector<std::string>{"classic", "extra"}));
}

// The title says where an installed game keeps its licence, wherever it was installed.
TEST(LicenceLine, NamesTheDocumentsFolderOfTheInstallOrTheFilesBeside)
{
    TempDir dir;
    const std::string home = dir.path() + "/home/ann";
    make_dirs(home + "/.local/lib/pellix");
    make_dirs(home + "/.local/share/doc/pellix");
    make_dirs(dir.path() + "/usr/lib/pellix");
    make_dirs(dir.path() + "/usr/share/doc/pellix");
    make_dirs(dir.path() + "/opt/lib/pellix");  // installed without its documents
    const std::string words = "Free software (GPL-3.0-or-later): ";
    // The document folder is derived from the program's: a trailing lib/pellix becomes
    // share/doc/pellix, and it is named only if that directory exists. Under the home, the prefix
    // is written as ~, with or without a slash at the end of the home path.
    struct Case {
        std::string exe_dir, home, line;
    } cases[] = {
        {home + "/.local/lib/pellix", home, words + "~/.local/share/doc/pellix"},
        {home + "/.local/lib/pellix", home + "/", words + "~/.local/share/doc/pellix"},
        {dir.path() + "/usr/lib/pellix", home, words + dir.path() + "/usr/share/doc/pellix"},
        // A home that is only a prefix of the folder's name is not the home.
        {home + "/.local/lib/pellix", home.substr(0, home.size() - 1), words + home + "/.local/share/doc/pellix"},
        {dir.path() + "/usr/lib/pellix", "", words + dir.path() + "/usr/share/doc/pellix"},
        {dir.path() + "/opt/lib/pellix", home, words + "see README and LICENSE"},
        {dir.path() + "/build", home, words + "see README and LICENSE"},
        {"/lib/pellix", home, words + "see README and LICENSE"},
    };
    for (const Case& c : cases) {
        char line[400];
        menu_licence_line(c.exe_dir.c_str(), c.home.c_str(), line, sizeof(line));
        EXPECT_EQ(line, c.line) << c.exe_dir << " with home " << c.home;
    }
    // Twelve bytes leave room for eleven characters and the terminator, so the text is cut but
    // still ends properly.
    char tiny[12];
    menu_licence_line((home + "/.local/lib/pellix").c_str(), home.c_str(), tiny, sizeof(tiny));
    EXPECT_STREQ(tiny, "Free softwa");
}

}  // namespace

namespace {

// Level-set files named as nobody should: 255 bytes, bytes that are not UTF-8, shell
// characters. The menu shows each cut to its option field and still switches.
const std::string kLongName(255, 'L');
// A hex escape takes in all hex digits that follow, so \x80 ends here because "n" is not one. A
// letter from a to f in that place would change the byte.
const std::string kOddName = "odd\xff\xfe\x80name";
const std::string kShellName = "-rf $(touch x) `y` 'q' \"d\" & | > * \\";

class TreeWithHostileNamesTest : public TreeTest {
protected:
    void SetUp() override
    {
        // The odd names have to be on disk before the base SetUp runs the scan. The base then adds
        // classic and extra to the same folder, which makes five sets.
        make_dirs(dir.path() + "/levels");
        for (const std::string& name : {kLongName, kOddName, kShellName})
            write_file(dir.path() + "/levels/" + name, "");
        TreeTest::SetUp();
    }
};

TEST_F(TreeWithHostileNamesTest, CutsNamesToTheirFieldAndStillSwitches)
{
    // Expected in byte order: '-' is 45, 'L' 76, 'c' 99, 'e' 101 and 'o' 111. The level-set index
    // counts in this order.
    const std::vector<std::string> shown_names = {
        kShellName.substr(0, ME_NAME_SIZE - 1), kLongName.substr(0, ME_NAME_SIZE - 1),
        "classic", "extra", kOddName};
    go_to({"New Game"});
    MenuEntry* levelset = entry_at(NEW_GAME, 3);
    EXPECT_EQ(options_of(levelset), shown_names);
    for (int i = 0; i < 12 && shown()->current != levelset; i++)
        key_down(SDLK_DOWN);
    ASSERT_EQ(shown()->current, levelset);
    // Right walks every set in listing order and wraps; Left goes back past the start.
    for (int step = 0; step <= 5; step++) {
        SCOPED_TRACE(step);
        frame();
        EXPECT_EQ(Config.levelset_index, step % 5);
        EXPECT_EQ(std::string(levelset->caption), "Levelset: " + shown_names[step % 5]);
        key_down(SDLK_RIGHT);
    }
    // The loop ends with one more Right, which leaves index 1, so two Lefts go to 0 and then wrap
    // to 4.
    key_down(SDLK_LEFT);
    key_down(SDLK_LEFT);
    frame();
    EXPECT_EQ(Config.levelset_index, 4);
    EXPECT_EQ(std::string(levelset->caption), "Levelset: " + kOddName);
}

}  // namespace
