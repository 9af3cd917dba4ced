// Directory listing: sorted entries, trailing slash, empty folders, rewind.
#include "base/dirreader.h"

#include <string>
#include <vector>

#include "support/testutil.h"

static std::vector<std::string> all_names(DirReader* reader)
{
    std::vector<std::string> names;
    // Each name is copied into a string before the next call, so the result does not depend on how
    // long the reader keeps its pointer valid.
    while (const char* name = dir_next(reader))
        names.push_back(name);
    return names;
}

TEST(DirReader, ListsEntriesInByteOrderWithoutDots)
{
    TempDir dir;
    // In byte order 'B' (0x42) comes before '_' (0x5f) and 'a' (0x61); a locale-aware sort would
    // give another list.
    for (const char* name : {"b", "a", "B", "levels", "_x"})
        write_file(dir.file(name), "");
    make_dirs(dir.file("gfx"));
    for (std::string path : {dir.path(), dir.path() + "/"}) {
        DirReader* reader = dir_open(path.c_str());
        ASSERT_NE(reader, nullptr) << path;
        // The name is empty until the first dir_next.
        EXPECT_STREQ(reader->name, "");
        EXPECT_EQ(all_names(reader),
                  (std::vector<std::string>{"B", "_x", "a", "b", "gfx", "levels"}));
        // Asking again after the end still gives null.
        EXPECT_EQ(dir_next(reader), nullptr);
        dir_close(reader);
    }
}

TEST(DirReader, RewindStartsAgainAndSeesNewEntries)
{
    TempDir dir;
    write_file(dir.file("one"), "");
    DirReader* reader = dir_open(dir.path().c_str());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(all_names(reader), std::vector<std::string>{"one"});
    // Added while the reader is open and at its end; the rewind has to read the folder again to
    // find it.
    write_file(dir.file("two"), "");
    dir_rewind(reader);
    EXPECT_EQ(all_names(reader), (std::vector<std::string>{"one", "two"}));
    dir_close(reader);
}

TEST(DirReader, RefusesEmptyMissingAndOverlongFolders)
{
    TempDir dir;
    make_dirs(dir.file("empty"));
    // An empty folder is refused just like a missing one, so callers cannot tell them apart by the
    // result.
    EXPECT_EQ(dir_open(dir.file("empty").c_str()), nullptr);
    EXPECT_EQ(dir_open(dir.file("missing").c_str()), nullptr);
    write_file(dir.file("plain"), "x");
    EXPECT_EQ(dir_open(dir.file("plain").c_str()), nullptr);
    EXPECT_EQ(dir_open(""), nullptr);
    EXPECT_EQ(dir_open(std::string(5000, 'a').c_str()), nullptr);
    dir_close(nullptr);
}
