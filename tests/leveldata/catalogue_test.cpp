// The level-set catalogue: scanning the levels folder, loading, placeholders, fatal exits.
#include "leveldata/catalogue.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/text.h"
#include "core/globals.h"
#include "leveldata/levelset.h"
#include "support/testutil.h"

namespace {

std::string fixture(const std::string& name)
{
    return read_file(std::string(PELLIX_TEST_DATA) + "/leveldata/fixtures/" + name);
}

// A data folder with a levels folder; install_dir points at it.
struct DataDir {
    // Declared as a member so that it is built before the constructor's body, where levels()
    // already needs its path.
    TempDir dir;
    DataDir()
    {
        make_dirs(levels());
        // install_dir is a global that keeps this path after the object is gone, so each test sets
        // up its own folder before scanning.
        text_copy(install_dir, sizeof(install_dir), dir.path().c_str());
    }
    std::string levels() const { return dir.path() + "/levels"; }
    void add(const std::string& name, const std::string& bytes) const
    {
        write_file(levels() + "/" + name, bytes);
    }
};

LevelSet* set_at(int index)
{
    return (LevelSet*)dl_get(&levelset_list, index);
}

}  // namespace

TEST(Catalogue, ScanListsFilesAndSkipsFolders)
{
    DataDir data;
    // Added in reverse order, so the expected output also shows that the scan sorts the names.
    data.add("b set", fixture("example"));
    data.add("a set", fixture("example"));
    make_dirs(data.levels() + "/extra");
    write_file(data.levels() + "/extra/inside", "x");
    Captured c = capture([] { levelset_scan(); });
    EXPECT_EQ(c.out, "searching for level sets...\n'a set'\n'b set'\n...total of 2\n");
    EXPECT_EQ(c.err, "");
    ASSERT_EQ(levelset_name_count, 2);
    EXPECT_STREQ(levelset_names[0], "a set");
    EXPECT_STREQ(levelset_names[1], "b set");
    // The names are global, so they are released here and not left for the next test.
    levelset_free_names();
    EXPECT_EQ(levelset_name_count, 0);
}

TEST(Catalogue, GoodBadAndBrokenSetsKeepTheirOrder)
{
    DataDir data;
    data.add("1 good", fixture("example"));
    data.add("2 bad info", fixture("bad_info"));
    data.add("3 broken", fixture("error_in_chapter2"));
    data.add("4 missing", "");
    // symlink fails if the name is already taken, so the empty file is removed first.
    unlink((data.levels() + "/4 missing").c_str());
    // Listed, but it cannot be opened.
    ASSERT_EQ(symlink("/nonexistent/file", (data.levels() + "/4 missing").c_str()), 0);
    capture([] { levelset_scan(); });
    // Loading works from the names the scan collected, so the scan has to come first. Its output
    // is captured separately to keep it out of the comparison below.
    Captured c = capture([] { levelset_load_all(); });
    EXPECT_EQ(c.out, "loading levelsets...\n"
                     "1 good... ok\n"
                     "2 bad info... ERROR: line 3: 'chapters' expected\n"
                     "3 broken... ERROR: line 35: 'map_w' out of range (4-13): 14\n"
                     "4 missing... WARNING: levelset not found...\n");
    EXPECT_EQ(c.err, "");
    // Failed sets also get an entry, so positions in the list match those in the name table. The
    // assertion stops the test before set_at is used on a shorter list.
    ASSERT_EQ(levelset_list.count, 4);
    const char* names[] = {"1 good", "2 bad info", "3 broken", "4 missing"};
    for (int i = 0; i < 4; i++)
        EXPECT_STREQ(set_at(i)->name, names[i]);
    EXPECT_EQ(set_at(0)->valid, 1);
    // A set whose info block is bad and one that can't be opened end up alike: invalid and without
    // chapters.
    for (int i : {1, 3}) {  // placeholders
        EXPECT_EQ(set_at(i)->valid, 0);
        EXPECT_EQ(set_at(i)->chapter_count, 0);
        EXPECT_EQ(set_at(i)->chapters, nullptr);
    }
    // The error comes after the info block here, so the set is marked invalid but keeps its
    // chapter array, including the names already read.
    LevelSet* broken = set_at(2);
    EXPECT_EQ(broken->valid, 0);
    ASSERT_NE(broken->chapters, nullptr);
    EXPECT_STREQ(broken->chapters[0].name, "Opening");
    EXPECT_STREQ(broken->chapters[1].name, "Broken");
    EXPECT_EQ(broken->chapters[1].levels[0].map_w, 4);  // never read: cleared
    dl_clear(&levelset_list);
    levelset_free_names();
}

TEST(Catalogue, LongNamesAndOddFiles)
{
    DataDir data;
    std::string long_name(100, 'L');
    data.add(long_name, fixture("example"));
    // Opening a pipe for reading normally blocks until a writer appears, and this one has none.
    // The load has to report it as not found and go on.
    ASSERT_EQ(mkfifo((data.levels() + "/pipe").c_str(), 0600), 0);  // must not stall
    capture([] { levelset_scan(); });
    Captured c = capture([] { levelset_load_all(); });
    EXPECT_EQ(c.out, "loading levelsets...\n" + long_name + "... ok\n" +
                         "pipe... WARNING: levelset not found...\n");
    EXPECT_EQ(levelset_names[0], long_name);  // the menu and the file keep the whole name
    // The set's own name is cut to its first 63 characters, while the name table above still holds
    // all 100.
    EXPECT_EQ(std::string(set_at(0)->name), long_name.substr(0, 63));
    dl_clear(&levelset_list);
    levelset_free_names();
}

using CatalogueDeathTest = testing::Test;

TEST(CatalogueDeathTest, FatalExits)
{
    {
        TempDir dir;  // no levels folder
        text_copy(install_dir, sizeof(install_dir), dir.path().c_str());
        // The death tests run afresh in a new process, so the paths are matched loosely.
        EXPECT_EXIT(levelset_scan(), testing::ExitedWithCode(1),
                    "^ERROR: can't find directory '/tmp/[^']*/levels'\n$");
    }
    {
        DataDir data;  // an empty folder cannot even be listed
        EXPECT_EXIT(levelset_scan(), testing::ExitedWithCode(1),
                    "^ERROR: can't find directory '/tmp/[^']*/levels'\n$");
        // Now the folder can be listed, but its only entry is a folder, which the scan skips. That
        // leads to the "seems to be empty" message instead of the one above.
        make_dirs(data.levels() + "/only a folder");
        EXPECT_EXIT(levelset_scan(), testing::ExitedWithCode(1),
                    "^ERROR: '/tmp/[^']*/levels' seems to be empty\n$");
    }
    {
        // Only a bad info block: its error, then the fatal line (standard output
        // is sent to standard error so the death test can see it).
        DataDir data;
        data.add("bad", fixture("bad_info"));
        // Fills the name table that levelset_load_all reads. Without it the list would be empty,
        // and the error for 'bad' would not appear.
        capture([] { levelset_scan(); });
        // Writes out buffered text first, so that none of it can turn up in the output the death
        // test compares.
        fflush(stdout);
        EXPECT_EXIT(
            {
                dup2(2, 1);
                levelset_load_all();
            },
            testing::ExitedWithCode(1),
            "^loading levelsets...\nbad... ERROR: line 3: 'chapters' expected\n"
            "ERROR: no valid level set found; need at least one level set...\n$");
        // With no names left, the next load has nothing to try, so the fatal line follows the
        // heading directly.
        levelset_free_names();
        EXPECT_EXIT(
            {
                dup2(2, 1);
                levelset_load_all();
            },
            testing::ExitedWithCode(1),
            "^loading levelsets...\nERROR: no valid level set found; need at least one "
            "level set...\n$");
    }
}
