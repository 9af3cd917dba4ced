// The configuration file: its messages, its 68 raw bytes and the defaults.
#include "shell/config.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/dirreader.h"
#include "support/testutil.h"

namespace {

// A fresh configuration folder and a Config record set to a known state.
class ConfigTest : public testing::Test {
protected:
    // The home member is constructed before SetUp runs, so the temporary home exists by the time
    // cfg_set_dir looks for its folder. The text printed on this first call is kept, because a
    // later call with the folder in place prints nothing.
    void SetUp() override
    {
        // Loading defaults leaves part of the record alone (levelset_index and name bytes 8 to
        // 11), so without this clearing, values from an earlier test would turn up in the bytes a
        // later one saves.
        memset(&Config, 0, sizeof(Config));
        Captured c = capture([] { cfg_set_dir(); });
        folder_message = c.err;
    }

    std::string path() const { return home.config_home() + "/korvex/pellix.conf"; }

    Captured load() { return capture([] { cfg_load(); }); }

    TempHome home;
    std::string folder_message;
};

// The expected file image: 12 name bytes, then 14 four-byte integers, 12 + 14 * 4 = 68. Integer i
// starts at byte 12 + 4 * i, so the volume, 6 at i = 3, sits at byte 24.
std::string default_bytes()
{
    // The explicit length keeps the padding; built from the literal alone, the string would end at
    // the first NUL and hold 7 bytes.
    std::string bytes("Vandrel\0\0\0\0\0", 12);
    for (int v : {0, 0, 1, 6, 1, 1, 1, 1, 1, 273, 274, 276, 275, 284})
        bytes += le32(v);
    return bytes;
}

}  // namespace

TEST_F(ConfigTest, FolderIsCreatedWithItsMessage)
{
    EXPECT_EQ(folder_message, "Config directory ~/.korvex not found. Creating it.\n");
    EXPECT_EQ(std::string(config_path), path());
    make_dirs(home.config_home() + "/korvex");
    write_file(path(), default_bytes());
    EXPECT_EQ(capture([] { cfg_set_dir(); }).err, "");
}

TEST_F(ConfigTest, MissingFileGivesDefaultsAndSaveWritesThem)
{
    // Values that differ from the defaults show which bytes the defaults overwrite: "Vandrel" and
    // its NUL fill bytes 0 to 7, so I, J and K survive behind them.
    Config.levelset_index = 3;
    memcpy(Config.profile_name, "ABCDEFGHIJK", 12);
    Captured c = load();
    EXPECT_EQ(c.out, "loading configuration...\ncfg file '" + path() +
                         "' not found; using defaults\n");
    EXPECT_EQ(c.err, "");
    EXPECT_STREQ(Config.profile_name, "Vandrel");
    EXPECT_EQ(std::string(Config.profile_name + 8, 3), "IJK");  // bytes 8..11 stay
    EXPECT_EQ(Config.levelset_index, 3);
    // The leftovers are cleared by hand, since cfg_save would write them out and the comparison
    // with default_bytes would fail.
    Config.levelset_index = 0;
    memset(Config.profile_name + 8, 0, 4);
    cfg_save();
    EXPECT_EQ(read_file(path()), default_bytes());
}

TEST_F(ConfigTest, BadFilesGiveDefaults)
{
    struct Case {
        std::string bytes, out_tail, err;
    };
    std::string p = path();
    // 5 + 63 = 68 bytes, the right size, so this file is refused for its content and not for its
    // length.
    std::string ascii = "ascii" + std::string(63, 'x');
    const Case cases[] = {
        {default_bytes().substr(0, 67), "", "config file '" + p + "' corrupted... using defaults\n"},
        {default_bytes() + "x", "", "config file '" + p + "' corrupted... using defaults\n"},
        {"", "", "config file '" + p + "' corrupted... using defaults\n"},
        {ascii, "cfg file '" + p + "' in ascii but raw binary data expected; using defaults\n", ""},
    };
    for (const Case& c : cases) {
        write_file(p, c.bytes);
        // The filler shows what the defaults set: volume and key_undo must lose the 0x55 pattern,
        // while levelset_index must still hold it.
        memset(&Config, 0x55, sizeof(Config));
        Captured got = load();
        EXPECT_EQ(got.out, "loading configuration...\n" + c.out_tail) << c.bytes.size();
        EXPECT_EQ(got.err, c.err) << c.bytes.size();
        EXPECT_EQ(Config.volume, 6);
        EXPECT_EQ(Config.key_undo, 284);
        EXPECT_EQ(Config.levelset_index, 0x55555555);
        cfg_save();
        EXPECT_EQ(read_file(p).size(), 68u);
    }
}

TEST_F(ConfigTest, RoundTripKeepsEveryByte)
{
    std::string bytes = default_bytes();
    // A name with bytes after its NUL, odd values everywhere, reserved included.
    memcpy(&bytes[0], "Ann\0zz\xff\x01qrst", 12);
    // From -7 at i = 0 up to 13000032 at i = 13: negative and large values must pass through load
    // and save without being clamped.
    for (int i = 0; i < 14; i++)
        bytes.replace(12 + 4 * i, 4, le32(i * 1000003 - 7));
    write_file(path(), bytes);
    Captured c = load();
    EXPECT_EQ(c.out, "loading configuration...\n");
    EXPECT_EQ(Config.reserved, 5 * 1000003 - 7);
    EXPECT_EQ(Config.key_undo, 13 * 1000003 - 7);
    cfg_save();
    EXPECT_EQ(read_file(path()), bytes);
}

TEST_F(ConfigTest, FailedSaveKeepsTheOldFile)
{
    write_file(path(), default_bytes());
    load();
    Config.volume = 2;
    // A folder the player may read but not write, saved from a child without root's rights.
    std::string folder = home.config_home() + "/korvex";
    // The child's user needs search permission on the parent folders; otherwise the save would
    // fail on the way to the folder and not on the missing write permission under test.
    for (const std::string& d : {home.path(), home.config_home()})
        ASSERT_EQ(chmod(d.c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    EXPECT_EQ(output_in_child(become_nobody, [] { cfg_save(); }), "");
    // Write permission comes back so that the second cfg_save, further down, can succeed with the
    // volume still at 2 in this process.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(read_file(path()), default_bytes());
    // Only the configuration file is there: no temporary file was left behind.
    DirReader* reader = dir_open(folder.c_str());
    ASSERT_NE(reader, nullptr);
    std::string listing;
    while (const char* name = dir_next(reader))
        listing += std::string(name) + " ";
    dir_close(reader);
    EXPECT_EQ(listing, "pellix.conf ");
    cfg_save();
    EXPECT_EQ(Config.volume, 2);
    EXPECT_NE(read_file(path()), default_bytes());
}

TEST_F(ConfigTest, SaveThroughALinkKeepsTheLinkAndTheMode)
{
    // Settings kept in a dotfiles folder and linked into the configuration folder.
    make_dirs(home.path() + "/dotfiles");
    std::string target = home.path() + "/dotfiles/pellix.conf";
    write_file(target, default_bytes());
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    make_dirs(home.config_home() + "/korvex");
    // A relative link is resolved from the folder that holds it, so "../.." climbs from korvex
    // past config_home(), which has to lie directly under home.path().
    ASSERT_EQ(symlink("../../dotfiles/pellix.conf", path().c_str()), 0);
    load();
    Config.volume = 2;
    cfg_save();

    std::string saved = default_bytes();
    saved.replace(24, 4, le32(2));
    EXPECT_EQ(read_file(target), saved);
    struct stat st;
    // lstat looks at the link itself and stat at its target. Renaming a new file over path() would
    // have replaced the link with a plain file.
    ASSERT_EQ(lstat(path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ConfigTest, AFifoInPlaceOfTheFileGivesTheDefaultsAndStays)
{
    make_dirs(home.config_home() + "/korvex");
    ASSERT_EQ(mkfifo(path().c_str(), 0644), 0);
    Captured c = load();  // would wait forever for a writer if it were opened blocking
    EXPECT_EQ(c.out, "loading configuration...\ncfg file '" + path() + "' not found; using defaults\n");
    // Opening a FIFO for writing can also block, here for lack of a reader, so the save has to
    // return as well as leave the FIFO in place.
    cfg_save();
    struct stat st;
    ASSERT_EQ(lstat(path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
