// Graphics sets: which folders are sets, usability, colour keys, and choosing a chapter's set.
#include "leveldata/gfxset.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/globals.h"
#include "support/screentest.h"

namespace {

// The order matters: ImagesLoadInTheirOrderWithBarrierLrFirst walks this array to build the error
// lines it expects, so barrier_lr.bmp has to stay ahead of barrier_ud.bmp.
const char* const set_files[] = {
    "background.bmp", "wall.bmp",       "floor.bmp",     "arrow_r.bmp",   "arrow_l.bmp",
    "arrow_u.bmp",    "arrow_d.bmp",    "barrier_lr.bmp", "barrier_ud.bmp", "teleport0.bmp",
    "teleport1.bmp",  "teleport2.bmp",  "teleport3.bmp", "wall_crumble.bmp",
};

class GfxSetTest : public ScreenTest {
protected:
    // gfxset_list is global and outlives the fixture, so its sets are taken off before the base
    // class tears down.
    void TearDown() override
    {
        dl_clear(&gfxset_list);
        ScreenTest::TearDown();
    }

    // A set folder with every file except those named in missing.
    void make_set(const std::string& name, std::vector<std::string> missing = {})
    {
        for (const char* file : set_files) {
            if (std::find(missing.begin(), missing.end(), file) != missing.end())
                continue;
            // Two pixels are enough: the left one is coloured and the right one is black, the
            // colour that the sprites' key makes transparent.
            save_bmp(data_file("gfx/" + name + "/" + file), 2, 1,
                     [](int x, int) { return x ? Rgb{0, 0, 0} : Rgb{100, 150, 200}; });
        }
    }

    // The exact line expected on standard error for one image that cannot be loaded. It ends in a
    // newline, so the lines of several images can simply be joined.
    std::string missing(const std::string& set, const std::string& file)
    {
        return "ERR: ssur_load: file '" + data.path() + "/gfx/" + set + "/" + file +
               "' not found or not enough memory\n";
    }

    Captured load_all() { return capture([] { gfxset_load_all(); }); }

    GfxSet* at(int i) { return (GfxSet*)dl_get(&gfxset_list, i); }
};

// False for a null surface as well as for one without the key flag.
bool keyed(SDL_Surface* s)
{
    return s && (s->flags & SDL_SRCCOLORKEY);
}

}  // namespace

TEST_F(GfxSetTest, LoadsSetFoldersOnlyAndTellsWhichAreUsable)
{
    // The folders are made out of alphabetical order, yet the list is expected as broken, nobg,
    // stone. The dot folder and the plain file win_icon.bmp must show up neither in the output nor
    // in the list.
    make_set("stone");
    make_set("broken", {"teleport2.bmp"});
    make_set("nobg", {"background.bmp"});
    make_set(".hidden");
    save_bmp(data_file("gfx/win_icon.bmp"), 2, 2, [](int, int) { return Rgb{255, 255, 255}; });
    Captured c = load_all();
    // 'broken' gets no ok after its name while 'nobg' does: a missing background alone does not
    // make a set unusable, a missing teleport image does.
    EXPECT_EQ(c.out, "loading graphics sets...\n'broken'... \n'nobg'... \nok\n'stone'... \nok\n");
    EXPECT_EQ(c.err, missing("broken", "teleport2.bmp") + missing("nobg", "background.bmp"));
    ASSERT_EQ(gfxset_list.count, 3);
    EXPECT_STREQ(at(0)->name, "broken");
    EXPECT_EQ(at(0)->usable, 0);
    EXPECT_EQ(at(0)->teleport[2], nullptr);
    EXPECT_NE(at(0)->teleport[3], nullptr);  // loading goes on after a missing image
    EXPECT_STREQ(at(1)->name, "nobg");
    EXPECT_EQ(at(1)->usable, 1);
    EXPECT_EQ(at(1)->background, nullptr);

    GfxSet* s = at(2);
    EXPECT_EQ(s->usable, 1);
    // Background, wall and floor are drawn opaque; sprites keep the black key.
    EXPECT_FALSE(keyed(s->background));
    EXPECT_FALSE(keyed(s->wall));
    EXPECT_FALSE(keyed(s->floor));
    for (SDL_Surface* sprite : {s->arrow_r, s->arrow_l, s->arrow_u, s->arrow_d, s->barrier_ud,
                                s->barrier_lr, s->teleport[0], s->teleport[3], s->crumble})
        EXPECT_TRUE(keyed(sprite));
    // An unusable set keeps the key on what it loaded.
    EXPECT_TRUE(keyed(at(0)->wall));
}

TEST_F(GfxSetTest, ImagesLoadInTheirOrderWithBarrierLrFirst)
{
    // In a folder without images every load fails, which turns standard error into a record of the
    // order in which the files are tried.
    make_dirs(data.file("gfx/empty"));
    Captured c = load_all();
    std::string expected;
    for (const char* file : set_files)
        expected += missing("empty", file);
    EXPECT_EQ(c.err, expected);
    EXPECT_EQ(c.out, "loading graphics sets...\n'empty'... \n");
    ASSERT_EQ(gfxset_list.count, 1);
    EXPECT_EQ(at(0)->usable, 0);
}

TEST_F(GfxSetTest, LongFolderNameIsCutButTheSetStillLoads)
{
    make_set("a_very_long_folder_name");
    Captured c = load_all();
    EXPECT_EQ(c.err, "");
    ASSERT_EQ(gfxset_list.count, 1);
    // Of the 23 characters 15 are kept. The empty error output shows that the images were still
    // looked up under the full folder name.
    EXPECT_STREQ(at(0)->name, "a_very_long_fol");
    EXPECT_EQ(at(0)->usable, 1);
}

TEST_F(GfxSetTest, ChoosingTakesTheFirstUsableSetWithThePrefix)
{
    make_set("broken", {"teleport2.bmp"});
    make_set("stone");
    make_set("storm");
    load_all();
    struct Case {
        const char* gfx_set;
        const char* chosen;
        std::string out;
    };
    const std::string warn = "WARNING: unknown or unuseable gfx set '";
    const std::string search = "';\nsearching for a good one...\n";
    // The list holds broken, stone, storm. "sto" fits two names and the earlier one wins; the
    // empty prefix fits all three but passes over broken as unusable. "stones" is longer than the
    // name stone, so it matches nothing and falls back to the first usable set with a warning.
    const Case cases[] = {
        {"sto", "stone", ""},
        {"storm", "storm", ""},
        {"stone", "stone", ""},
        {"", "stone", ""},
        {"stones", "stone", warn + "stones" + search + "'stone' used instead\n"},
        {"broken", "stone", warn + "broken" + search + "'stone' used instead\n"},
        {"metal", "stone", warn + "metal" + search + "'stone' used instead\n"},
    };
    for (const Case& c : cases) {
        GfxSet* chosen = nullptr;
        Captured out = capture([&] { chosen = gfxset_choose(c.gfx_set); });
        ASSERT_NE(chosen, nullptr) << c.gfx_set;
        EXPECT_STREQ(chosen->name, c.chosen) << c.gfx_set;
        EXPECT_EQ(out.out, c.out) << c.gfx_set;
    }
}

TEST_F(GfxSetTest, NoUsableSetOrNoGfxFolderEndsTheProgram)
{
    // The fatal line goes to standard output: the child sends it where the check reads.
    auto choose_on_stderr = [] {
        // Text still buffered has to leave before the descriptor is switched, or it would land in
        // standard error ahead of the warning and upset the pattern anchored at the start.
        fflush(stdout);
        dup2(2, 1);
        gfxset_choose("stone");
    };
    EXPECT_EXIT(choose_on_stderr(), testing::ExitedWithCode(1),
                "^WARNING: unknown or unuseable gfx set 'stone';\nsearching for a good one...\n"
                "ERROR: no good gfx set found...\n$");
    make_set("broken", {"wall.bmp"});
    load_all();
    EXPECT_EXIT(choose_on_stderr(), testing::ExitedWithCode(1),
                "ERROR: no good gfx set found...\n$");
    // install_dir is changed inside the statement, which runs in the death test's child process,
    // so the parent keeps its own folder.
    EXPECT_EXIT(
        {
            snprintf(install_dir, sizeof(install_dir), "%s/nowhere", data.path().c_str());
            gfxset_load_all();
        },
        testing::ExitedWithCode(1), "^ERROR: can't find directory '.*/nowhere/gfx'\n$");
}
