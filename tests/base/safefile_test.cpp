// Whole-file replacement: links followed to their file, permission bits kept, loops refused.
#include "base/safefile.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/testutil.h"

namespace {

bool is_link(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t mode_of(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

}  // namespace

TEST(SafeFile, PlainFilesKeepTheirModeAndNewOnesAreReadable)
{
    TempDir dir;
    std::string path = dir.file("f");
    ASSERT_EQ(safe_write_file(path.c_str(), "one", 3), 0);
    EXPECT_EQ(read_file(path), "one");
    EXPECT_EQ(mode_of(path), 0644u);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(safe_write_file(path.c_str(), "two", 3), 0);
    EXPECT_EQ(read_file(path), "two");
    EXPECT_EQ(mode_of(path), 0600u);
}

TEST(SafeFile, LinksAreFollowedAndStayLinks)
{
    TempDir dir;
    make_dirs(dir.file("a/b"));
    // A dangling link names the file to create.
    ASSERT_EQ(symlink("b/new", dir.file("a/dangling").c_str()), 0);
    ASSERT_EQ(safe_write_file(dir.file("a/dangling").c_str(), "made", 4), 0);
    EXPECT_TRUE(is_link(dir.file("a/dangling")));
    EXPECT_EQ(read_file(dir.file("a/b/new")), "made");

    // A chain: relative link to a relative link in another folder to an absolute one.
    write_file(dir.file("target"), "old");
    ASSERT_EQ(chmod(dir.file("target").c_str(), 0640), 0);
    ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("a/b/abs").c_str()), 0);
    ASSERT_EQ(symlink("../a/b/abs", dir.file("a/rel").c_str()), 0);
    ASSERT_EQ(symlink("a/rel", dir.file("first").c_str()), 0);
    ASSERT_EQ(safe_write_file(dir.file("first").c_str(), "new", 3), 0);
    EXPECT_EQ(read_file(dir.file("target")), "new");
    EXPECT_EQ(mode_of(dir.file("target")), 0640u);
    for (const char* link : {"first", "a/rel", "a/b/abs"})
        EXPECT_TRUE(is_link(dir.file(link))) << link;

    // A loop names no file: the save fails and nothing is made.
    ASSERT_EQ(symlink("loop2", dir.file("loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", dir.file("loop2").c_str()), 0);
    EXPECT_EQ(safe_write_file(dir.file("loop1").c_str(), "x", 1), 1);
    EXPECT_TRUE(is_link(dir.file("loop1")));
    EXPECT_TRUE(is_link(dir.file("loop2")));
}
