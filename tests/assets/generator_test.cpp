// The generator: a build step whose output is the same, byte for byte, on every run.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>

#include "assetfiles.h"
#include "support/testutil.h"

namespace {

// Every file below root (gfx and sounds) by its relative path, with its bytes.
void collect(const std::string& root, const std::string& rel, std::map<std::string, std::string>& out)
{
    // A folder that cannot be opened adds nothing and raises no error, so a missing one shows up
    // only as too few files in the caller's checks.
    DIR* d = opendir((root + "/" + rel).c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        // Keys start at rel and leave root out, so the same file gets the same key, such as
        // gfx/title.bmp, under two different roots.
        std::string path = rel + "/" + n;
        struct stat st;
        if (stat((root + "/" + path).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            collect(root, path, out);
        else
            out[path] = read_file(root + "/" + path);
    }
    closedir(d);
}

// Runs the generator into dir and reads back what it wrote. A failed run is recorded but does not
// stop here, so the map may come back short or empty.
std::map<std::string, std::string> generate(const TempDir& dir)
{
    std::string cmd = "'" + generator_path() + "' '" + dir.path() + "' > /dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::map<std::string, std::string> files;
    collect(dir.path(), "gfx", files);
    collect(dir.path(), "sounds", files);
    return files;
}

TEST(Generator, TwoRunsWriteTheSameBytesAsTheBuild)
{
    TempDir a, b;
    std::map<std::string, std::string> first = generate(a), second = generate(b), built;
    collect(data_dir(), "gfx", built);
    collect(data_dir(), "sounds", built);
    // At least 8 + 9 + 42 = 59 files: without this floor, two empty maps would compare equal and
    // pass.
    ASSERT_GE(first.size(), 8u + 9u + 3u * 14u);
    EXPECT_TRUE(first == second) << "two runs differ";
    // Equal sizes, with each name of the first run found in the build, mean that neither side has
    // an extra file.
    ASSERT_EQ(first.size(), built.size());
    for (const auto& [name, bytes] : first) {
        ASSERT_TRUE(built.count(name)) << name << " missing from the build";
        EXPECT_TRUE(built[name] == bytes) << name << " differs from the build";
    }
}

TEST(Generator, RefusesAFolderItCannotWrite)
{
    TempDir dir;
    // A plain file under this name blocks the folder whatever rights the user has, so the run must
    // fail even for root.
    write_file(dir.file("gfx"), "a file where the folder should be");
    std::string cmd = "'" + generator_path() + "' '" + dir.path() + "' > /dev/null 2>&1";
    int status = std::system(cmd.c_str());
    EXPECT_NE(status, 0);
}

}  // namespace
