// The profile store and the profiles file: bytes, load outcomes, damage, failed saves.
#include "profiles/profile.h"

#include <csignal>
#include <dirent.h>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/safefile.h"
#include "base/text.h"
#include "support/testutil.h"

namespace {

// ---- hand-written file fixtures ------------------------------------------------------

std::string field(const std::string& text, size_t size)
{
    // Text longer than the field is cut and shorter text is filled with zero bytes. "Ann" in 12
    // bytes becomes 3 letters and 9 zeros, while 12 letters fill the field and leave no
    // terminator, which UnterminatedNamesAreCutAndReadingGoesOn relies on.
    std::string bytes = text.substr(0, size);
    bytes.resize(size, '\0');
    return bytes;
}

// Goes through the bit pattern of the float: 750.0f is 0x443b8000 and comes out as the bytes 00 80
// 3b 44.
std::string f32(float value)
{
    int bits;
    memcpy(&bits, &value, 4);
    return le32(bits);
}

// A record is 32 + 3 x 4 = 44 bytes followed by one byte per chapter and one per level. The flag
// strings are appended as given and not checked against the sizes, so a caller can build records
// whose numbers and length disagree.
std::string set_rec(const std::string& name32, int total, int per_chapter, int chapters,
                    const std::string& open, const std::string& solved)
{
    return field(name32, 32) + le32(total) + le32(per_chapter) + le32(chapters) + open + solved;
}

// The header takes 12 + 4 x 4 = 28 bytes. set_count is written independently of sets, so a header
// can promise more records than follow, or a negative number of them.
std::string prof_rec(const std::string& name12, int solved, int score, float average,
                     int set_count, const std::string& sets = "")
{
    return field(name12, 12) + le32(solved) + le32(score) + f32(average) + le32(set_count) + sets;
}

// ---- the store -------------------------------------------------------------------

void reset_store()
{
    // The name array is a second global beside the list of profiles, so both have to be emptied;
    // otherwise names() could still report the previous store.
    dl_clear(&profiles);
    prf_free_names();
}

Profile* profile_at(int i)
{
    return (Profile*)dl_get(&profiles, i);
}

SetInfo* set_at(Profile* profile, int i)
{
    return (SetInfo*)dl_get(&profile->sets, i);
}

// Reads the separate name array and not the profiles themselves. After prf_create or prf_delete
// the tests call prf_update_names first; after a load they expect the array to be filled already.
std::vector<std::string> names()
{
    std::vector<std::string> out;
    for (int i = 0; i < profile_name_count; i++)
        out.push_back(profile_names[i]);
    return out;
}

// Walks the list itself, so that comparing the result with names() shows whether the array and the
// store agree.
std::vector<std::string> store_names()
{
    std::vector<std::string> out;
    for (int i = 0; i < profiles.count; i++)
        out.push_back(profile_at(i)->name);
    return out;
}

// Appends a record with every flag closed and unsolved. calloc also zeroes the bytes behind the
// name, which reach the file and are compared there. The list keeps this very pointer, so flags
// set through the returned record after the insert are saved too; the caller must not free it.
SetInfo* add_set(Profile* profile, const char* name, int chapters, int levels)
{
    SetInfo* info = (SetInfo*)calloc(1, sizeof(SetInfo));
    text_copy(info->set_name, sizeof(info->set_name), name);
    info->chapter_count = chapters;
    info->levels_per_chapter = levels;
    info->total_levels = chapters * levels;
    dl_insert(&profile->sets, profile->sets.count, info);
    return info;
}

class ProfileStore : public testing::Test {
protected:
    void SetUp() override
    {
        reset_store();
        // The path has to point into the new, empty folder before the load, so that the load finds
        // no file. Such a load leaves the default profile "Vandrel" in the store, which the second
        // reset_store removes: each test starts with no profile.
        text_copy(profiles_path, sizeof(profiles_path), path().c_str());
        capture([] { prf_load(); });  // also clears a damage note of an earlier test
        reset_store();
    }
    void TearDown() override { reset_store(); }

    std::string path() const { return dir.file("pellix.prfs"); }

    struct Load {
        int result;
        std::string out;
    };
    // Writes the bytes to the profiles file and loads it. With a null pointer the path is left as
    // it is, be it a missing file, a link or the result of the last save. The store is not emptied
    // here; tests that load repeatedly call reset_store first.
    Load load(const std::string* bytes)
    {
        if (bytes)
            write_file(path(), *bytes);
        Load l;
        l.out = capture([&] { l.result = prf_load(); }).out;
        return l;
    }
    std::string save() { return capture([] { prf_save(); }).out; }

    TempDir dir;
};

}  // namespace

TEST_F(ProfileStore, FilesAreByteExact)
{
    prf_create("Ann");
    EXPECT_EQ(save(), "saving profiles... ok\n");
    // A new profile is all zeros after its name: a 4-byte count and one 28-byte header make 32
    // bytes.
    std::string one =
        le32(1) + std::string("Ann\0\0\0\0\0\0\0\0\0", 12) + le32(0) + le32(0) + le32(0) + le32(0);
    ASSERT_EQ(one.size(), 32u);
    EXPECT_EQ(read_file(path()), one);

    // 3 chapters of 4 levels: 44 + 3 + 12 bytes.
    Profile* ann = profile_at(0);
    // Four different bytes in total_score make the byte order visible: 0x01020304 has to appear in
    // the file as 04 03 02 01.
    ann->levels_solved = 2;
    ann->total_score = 0x01020304;
    ann->limit_average = 750.0f;
    SetInfo* info = add_set(ann, "Pebbles", 3, 4);
    // The last chapter (index 2) and the last level (index 3 x 4 - 1 = 11) are set, so an array
    // written one entry short would show.
    info->chapter_open[0] = 1;
    info->chapter_open[2] = 1;
    info->solved_flags[1] = 1;
    info->solved_flags[11] = 1;
    save();
    // Spelled out as raw bytes instead of built with set_rec, so the check does not lean on the
    // fixture helpers. The order after the name is total levels, levels per chapter, chapters: 12,
    // 4, 3.
    std::string set = std::string("Pebbles", 7) + std::string(25, '\0') +
                      bytes_of({12, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0}) + bytes_of({1, 0, 1}) +
                      bytes_of({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    ASSERT_EQ(set.size(), 59u);
    std::string expected = bytes_of({1, 0, 0, 0}) + std::string("Ann\0\0\0\0\0\0\0\0\0", 12) +
                           bytes_of({2, 0, 0, 0, 4, 3, 2, 1, 0x00, 0x80, 0x3b, 0x44, 1, 0, 0, 0}) +
                           set;
    EXPECT_EQ(read_file(path()), expected);
}

TEST_F(ProfileStore, LoadThenSaveGivesTheSameBytes)
{
    // Bytes after a terminator (up to the field's last byte), flag values other than 1
    // and a fractional average all survive: an unchanged store is written back byte for
    // byte, and nothing is taken for damage.
    std::string alpha = "Alpha" + std::string(1, '\0') + std::string(26, 'j');
    // Beta has no chapters and no levels, so its record ends after 44 bytes and Gamma must be read
    // straight from there. The 2 among Alpha's solved flags and Gamma's open flag 7 must not be
    // turned into 1.
    std::string sets = set_rec(alpha, 6, 3, 2, bytes_of({1, 0}),
                               bytes_of({1, 1, 2, 0, 0, 1})) +
                       set_rec("Beta", 0, 0, 0, "", "") +
                       set_rec("Gamma", 1, 1, 1, bytes_of({7}), bytes_of({0}));
    std::string file = le32(3) + prof_rec(std::string("Ann\0zzzzzzzz", 12), 4, 9000, 612.25f, 3, sets) +
                       prof_rec("Bob", 0, 0, 0.0f, 0) +
                       prof_rec("Cy", 1, 77, 1000.0f, 1, set_rec("Alpha", 2, 2, 1, bytes_of({1}),
                                                                 bytes_of({1, 0})));
    Load l = load(&file);
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.out, "loading profiles... ok\n");
    EXPECT_EQ(store_names(), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    EXPECT_EQ(names(), store_names());
    Profile* ann = profile_at(0);
    EXPECT_EQ(ann->levels_solved, 4);
    EXPECT_EQ(ann->total_score, 9000);
    EXPECT_EQ(ann->limit_average, 612.25f);
    ASSERT_EQ(ann->sets.count, 3);
    EXPECT_STREQ(set_at(ann, 0)->set_name, "Alpha");
    EXPECT_STREQ(set_at(ann, 2)->set_name, "Gamma");
    EXPECT_EQ(set_at(ann, 0)->solved_flags[2], 2);
    EXPECT_EQ(set_at(ann, 2)->chapter_open[0], 7);

    // With the loaded file gone, the bytes compared below can come from nowhere but the save.
    remove(path().c_str());
    EXPECT_EQ(save(), "saving profiles... ok\n");
    EXPECT_EQ(read_file(path()), file);
    EXPECT_FALSE(file_exists(path() + ".damaged"));
}

TEST_F(ProfileStore, SavesGoThroughALinkToTheLinkedFile)
{
    // Profiles kept in another folder and linked, through a relative link and an
    // absolute one: the new bytes reach the file at the end of the chain.
    make_dirs(dir.file("dotfiles"));
    std::string target = dir.file("dotfiles/profiles");
    write_file(target, "old");
    // A mode other than the usual one, so that a replaced file which lost the permissions of the
    // old one is noticed below.
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    // The relative target is resolved from the folder that holds the link, not from the working
    // directory of the test.
    ASSERT_EQ(symlink("dotfiles/profiles", dir.file("middle").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("middle").c_str(), path().c_str()), 0);
    prf_create("Ann");
    EXPECT_EQ(save(), "saving profiles... ok\n");

    std::string ann = le32(1) + prof_rec("Ann", 0, 0, 0.0f, 0);
    EXPECT_EQ(read_file(target), ann);
    struct stat st;
    // lstat looks at the link itself where stat follows it. A save that renamed its new file onto
    // the given path would turn the first link into a regular file and leave the target old.
    ASSERT_EQ(lstat(path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(dir.file("middle").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    reset_store();
    EXPECT_EQ(load(nullptr).out, "loading profiles... ok\n");
    EXPECT_EQ(store_names(), std::vector<std::string>{"Ann"});
}

TEST_F(ProfileStore, LoadOutcomes)
{
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
        std::string out;
    };
    std::string p = path();
    // Each of these loads gives 0 and falls back to one default profile. With a count of 0 the
    // record of Ann behind it is ignored, and an empty file is reported as a count of 0 and not as
    // damage.
    const Case cases[] = {
        {"missing", false, "",
         "loading profiles... \nWARNING: file " + p + " does not exist; cannot read profiles\n"},
        {"ascii", true, "ascii profiles\nAnn\n",
         "loading profiles... \nWARNING: trying to load in ascii instead of raw binary format; "
         "cannot read profiles\n"},
        {"count 0", true, le32(0) + prof_rec("Ann", 0, 0, 0.0f, 0),
         "loading profiles... WARNING: bad profile counter: 0\nok\n"},
        {"empty", true, "", "loading profiles... WARNING: bad profile counter: 0\nok\n"},
        {"count -2", true, le32(-2), "loading profiles... WARNING: bad profile counter: -2\nok\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_store();
        // Needed for the missing case, since load(nullptr) would otherwise read whatever file is
        // there.
        remove(p.c_str());
        Load l = load(c.present ? &c.bytes : nullptr);
        EXPECT_EQ(l.result, 0);
        EXPECT_EQ(l.out, c.out);
        EXPECT_EQ(store_names(), std::vector<std::string>{"Vandrel"});
        EXPECT_EQ(names(), std::vector<std::string>{"Vandrel"});
    }

    // A negative set count is no set at all.
    reset_store();
    // The rest of the header still counts: the score of 30 is kept, and the load reports neither
    // damage nor a warning.
    std::string file = le32(1) + prof_rec("Ann", 3, 30, 5.0f, -1);
    Load l = load(&file);
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.out, "loading profiles... ok\n");
    ASSERT_EQ(profiles.count, 1);
    EXPECT_EQ(profile_at(0)->sets.count, 0);
    EXPECT_EQ(profile_at(0)->total_score, 30);
}

TEST_F(ProfileStore, DamagedFilesKeepTheIntactProfilesAndACopy)
{
    // 44 + 2 + 6 = 52 bytes, with sizes that agree: 2 chapters x 3 levels = 6.
    std::string good_set =
        set_rec("Alpha", 6, 3, 2, bytes_of({1, 0}), bytes_of({1, 0, 0, 0, 0, 0}));
    std::string ann = prof_rec("Ann", 1, 100, 1000.0f, 1, good_set);
    std::string bob = prof_rec("Bob", 2, 200, 500.0f, 0);
    std::string full = le32(3) + ann + bob + prof_rec("Cy", 0, 0, 0.0f, 1, good_set);
    // Ann, then a second profile whose sets are these.
    auto ann_and = [&](int set_count, const std::string& sets) {
        // Ann is intact, so each of these files fails at profile 2 with Ann alone kept.
        return le32(2) + ann + prof_rec("Bob", 0, 0, 0.0f, set_count, sets);
    };
    // These records each aim at one rule. 1 x 11 = 11 agrees but has too many chapters; 101 x 1 =
    // 101 agrees but has too many levels; "Odd" states 5 where 2 x 3 gives 6; "Neg" has -4 x 0 =
    // 0, so its product fits and the sign is what is wrong; "Wrap" states 0 where 8 x 65536 gives
    // 524288.
    std::string chapters11 = set_rec("Big", 11, 1, 11, std::string(11, 1), std::string(11, 0));
    std::string levels101 = set_rec("Big", 101, 101, 1, bytes_of({1}), std::string(101, 0));
    std::string mismatch = set_rec("Odd", 5, 3, 2, bytes_of({1, 1}), std::string(5, 0));
    std::string negative = set_rec("Neg", 0, -4, 0, "", "");
    std::string wraps = set_rec("Wrap", 0, 65536, 8, std::string(8, 0), "");  // 8 x 65536

    struct Case {
        const char* what;
        std::string bytes;
        // The number of the damaged profile as printed, counted from 1. The profiles before it are
        // the ones in kept, or the default "Vandrel" when there are none.
        int record;
        std::string reason;
        std::vector<std::string> kept;
    };
    const std::vector<std::string> ann_bob = {"Ann", "Bob"}, ann_only = {"Ann"};
    // Cutting 3 bytes ends the file inside the solved flags of Cy's set. Cutting the 52 bytes of
    // the set and 10 more leaves 18 of the 28 header bytes, so no set record is named. A counter
    // of 2 bytes is damage, unlike the empty file in LoadOutcomes.
    const Case cases[] = {
        {"cut in a set", full.substr(0, full.size() - 3), 3, "set record 1: file ends early",
         ann_bob},
        {"cut in a header", full.substr(0, full.size() - good_set.size() - 10), 3,
         "file ends early", ann_bob},
        {"count promises more", le32(4) + ann + bob, 3, "file ends early", ann_bob},
        {"11 chapters", ann_and(1, chapters11), 2, "set record 1: more than 10 chapters",
         ann_only},
        {"101 levels", ann_and(1, levels101), 2, "set record 1: more than 100 levels", ann_only},
        {"sizes disagree", ann_and(2, good_set + mismatch), 2,
         "set record 2: level count is not chapters x levels", ann_only},
        {"negative size", ann_and(1, negative), 2, "set record 1: negative size", ann_only},
        {"product overflows", ann_and(1, wraps), 2,
         "set record 1: level count is not chapters x levels", ann_only},
        {"nothing intact", le32(1) + ann.substr(0, 20), 1, "file ends early", {"Vandrel"}},
        {"counter cut", bytes_of({5, 0}), 1, "file ends early", {"Vandrel"}},
    };
    std::string p = path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_store();
        // An older copy is in the way in each round, and the save below must replace it with the
        // file damaged now.
        write_file(p + ".damaged", "an older copy");
        Load l = load(&c.bytes);
        EXPECT_EQ(l.result, c.kept[0] == "Vandrel" ? 0 : 1);  // as for a missing file
        // The default profile is in kept but was not read from the file, so the message counts 0
        // for it.
        int intact = c.kept[0] == "Vandrel" ? 0 : (int)c.kept.size();
        EXPECT_EQ(l.out, "loading profiles... \nWARNING: profiles file " + p +
                             " is damaged at profile " + std::to_string(c.record) + " (" +
                             c.reason + "); keeping the " + std::to_string(intact) +
                             " profiles before it, the file is kept as " + p + ".damaged\n");
        EXPECT_EQ(store_names(), c.kept);
        EXPECT_EQ(names(), c.kept);

        // The next save first puts the damaged file aside, then writes what was kept.
        EXPECT_EQ(save(), "saving profiles... ok\n");
        // The load leaves the damaged file in place; the save moves its bytes aside. They must
        // survive whole, since the new profiles file holds no more than the intact part.
        EXPECT_EQ(read_file(p + ".damaged"), c.bytes);
        reset_store();
        EXPECT_EQ(load(nullptr).out, "loading profiles... ok\n");
        EXPECT_EQ(store_names(), c.kept);
    }
    // The last case fell back to the default profile, which was saved and read back, and it has
    // nothing solved.
    EXPECT_EQ(profile_at(0)->levels_solved, 0);

    // Once put aside, the copy is not replaced by later saves of a sound store.
    reset_store();
    write_file(p + ".damaged", "kept");
    // This file is sound, so the load must also drop the damage noted in the rounds above. If the
    // note stayed, the save would overwrite "kept".
    load(&full);
    save();
    EXPECT_EQ(read_file(p + ".damaged"), "kept");
}

TEST_F(ProfileStore, UnterminatedNamesAreCutAndReadingGoesOn)
{
    // 12 letters and 32 letters fill their fields to the last byte. The fields have a fixed width,
    // so cutting a name does not shift what follows: the 12th and the 32nd letter are lost, and
    // Bob is still read from the right place.
    std::string file = le32(2) +
                       prof_rec("ABCDEFGHIJKL", 1, 10, 1.0f, 1,
                                set_rec(std::string(32, 'S'), 1, 1, 1, bytes_of({1}),
                                        bytes_of({1}))) +
                       prof_rec("Bob", 0, 0, 0.0f, 0);
    Load l = load(&file);
    std::string p = path();
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.out, "loading profiles... \n"
                     "WARNING: profiles file " + p + ": profile 1: name not terminated, cut at its "
                     "last byte; the file is kept as " + p + ".damaged\n"
                     "WARNING: profiles file " + p + ": profile 1: name of set record 1 not "
                     "terminated, cut at its last byte; the file is kept as " + p + ".damaged\n"
                     "ok\n");
    EXPECT_EQ(store_names(), (std::vector<std::string>{"ABCDEFGHIJK", "Bob"}));
    EXPECT_EQ(std::string(set_at(profile_at(0), 0)->set_name), std::string(31, 'S'));
    // The store now holds the shortened names, so saving would lose the full ones. The original is
    // therefore put aside although the load ended with "ok" and returned 1.
    save();
    EXPECT_EQ(read_file(p + ".damaged"), file);
}

namespace {

// Runs prf_save in a child process after prepare(); returns what it printed.
std::string save_in_child(void (*prepare)())
{
    // Whatever prepare() changes about the process ends with the child, and the test itself can go
    // on writing to its folder.
    return output_in_child(prepare, [] { prf_save(); });
}

// The entries come in the order readdir gives them, unsorted, so callers compare a single entry or
// the number of entries. A folder that cannot be opened gives an empty list.
std::vector<std::string> folder_entries(const std::string& folder)
{
    std::vector<std::string> out;
    DIR* d = opendir(folder.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, ".."))
            out.push_back(e->d_name);
    if (d)
        closedir(d);
    return out;
}

}  // namespace

TEST_F(ProfileStore, FailedSavesKeepTheOldFile)
{
    std::string p = path();
    prf_create("Ann");
    save();
    std::string old = read_file(p);
    // The unsaved store differs clearly from the file. Each new profile takes 28 + 44 + 2 + 20 =
    // 94 bytes, so a complete save would be 4 + 28 + 4 x 94 = 408 bytes against the old 32, and a
    // partial write would show as well.
    for (int i = 0; i < 4; i++) {
        char name[12];
        snprintf(name, sizeof(name), "P%i", i);
        prf_create(name);
        add_set(profile_at(profiles.count - 1), "A long level set name", 2, 10);
    }

    struct Case {
        const char* what;
        mode_t folder_mode;
        void (*prepare)();
    };
    // Mode 0555 keeps ordinary users from creating files in the folder but does not stop root,
    // hence the become_nobody step in the child. In the other case the folder is writable and the
    // writing itself has to fail.
    const Case cases[] = {
        {"read-only folder", 0555, become_nobody},
        {"disk full", 0755, small_disk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(dir.path().c_str(), c.folder_mode), 0);
        EXPECT_EQ(save_in_child(c.prepare),
                  "saving profiles... WARNING: no write access to " + p + "\n");
        EXPECT_EQ(read_file(p), old);
        // Put back at once, so the next case starts from a writable folder.
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        // No temporary file is left beside it.
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"pellix.prfs"});
    }
}

TEST_F(ProfileStore, CreateClearDelete)
{
    prf_create("Ann");
    // A name already in the store is refused with a warning and the count stays 1. The comparison
    // heeds case, so "ann" is accepted silently as a second profile.
    EXPECT_EQ(capture([] { prf_create("Ann"); }).out, "WARNING: profile 'Ann' already exists\n");
    EXPECT_EQ(profiles.count, 1);
    EXPECT_EQ(capture([] { prf_create("ann"); }).out, "");
    prf_create("Bob");
    prf_create("Cy");
    prf_update_names();
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "ann", "Bob", "Cy"}));

    // Clearing keeps the name and the place.
    Profile* bob = profile_at(2);
    bob->levels_solved = 3;
    bob->total_score = 300;
    bob->limit_average = 12.5f;
    add_set(bob, "Alpha", 1, 3);
    add_set(bob, "Beta", 2, 2);
    prf_clear(bob);
    // The profile is emptied in place, so pointers to it stay valid.
    EXPECT_EQ(profile_at(2), bob);
    EXPECT_STREQ(bob->name, "Bob");
    EXPECT_EQ(bob->sets.count, 0);
    EXPECT_EQ(bob->levels_solved, 0);
    EXPECT_EQ(bob->total_score, 0);
    // Comparing bits tells 0.0 from -0.0, which compare equal as floats but are saved as different
    // bytes. The start value of 1 shows that the copy took place.
    unsigned bits = 1;
    memcpy(&bits, &bob->limit_average, 4);
    EXPECT_EQ(bits, 0u);

    // Deleting in the middle keeps the order of the rest.
    add_set(profile_at(1), "Alpha", 1, 3);
    // Index 1 is "ann", which owns a set record at this point.
    EXPECT_EQ(prf_delete(1), 1);
    prf_update_names();
    EXPECT_EQ(names(), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    EXPECT_EQ(prf_delete(2), 1);
    EXPECT_EQ(prf_delete(0), 1);
    // A start value that prf_delete is not expected to return, so the 0 below must come from the
    // call. Bob is the only profile left and has to stay.
    int result = -1;
    EXPECT_EQ(capture([&] { result = prf_delete(0); }).out,
              "WARNING: last profile cannot be deleted\n");
    EXPECT_EQ(result, 0);
    prf_update_names();
    EXPECT_EQ(names(), std::vector<std::string>{"Bob"});
}

TEST_F(ProfileStore, ASaveKilledBeforeItsRenameLeavesTheOldFileAndNoStaleTemporary)
{
    std::string p = path();
    prf_create("Ann");
    save();
    std::string old = read_file(p);
    prf_create("Bob");
    // A child writes the whole new store to the temporary file and is killed before the
    // rename, as a SIGKILL at the worst moment would do.
    pid_t child = fork();
    if (child == 0) {
        // No step that would complete the save follows safe_open. The flush matters: SIGKILL
        // discards what stdio still buffers, and the temporary file would stay empty. raise does
        // not return here, so the child does not run on into the checks and the teardown of the
        // parent.
        SafeFile safe;
        FILE* file = safe_open(&safe, p.c_str());
        if (file) {
            fputs("half of a new store", file);
            fflush(file);
        }
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Shows that the child died by the signal and did not end in some other way.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_file(p), old);
    // Also proves that the child got as far as creating the temporary file; without it the checks
    // below would have nothing to clean up.
    EXPECT_EQ(folder_entries(dir.path()).size(), 2u);  // the file and the left temporary

    // The next save reuses the temporary name: only the profiles file is left.
    EXPECT_EQ(save(), "saving profiles... ok\n");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"pellix.prfs"});
    reset_store();
    EXPECT_EQ(load(nullptr).out, "loading profiles... ok\n");
    EXPECT_EQ(store_names(), (std::vector<std::string>{"Ann", "Bob"}));
}

TEST_F(ProfileStore, SpecialFilesInThePlaceOfTheProfilesNeverHangAndStay)
{
    std::string p = path();
    const std::string missing =
        "loading profiles... \nWARNING: file " + p + " does not exist; cannot read profiles\n";
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    };
    // Opening a fifo for reading normally blocks until a writer comes, reading /dev/zero has no
    // end, and a loop of links cannot be resolved. Each must be reported like a missing file.
    const Case cases[] = {
        {"fifo", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
        {"folder", [](const std::string& at) { make_dirs(at); }},
        {"link to /dev/zero",
         [](const std::string& at) { ASSERT_EQ(symlink("/dev/zero", at.c_str()), 0); }},
        {"link loop", [](const std::string& at) {
             // The path points to path.b and that points back to the path.
             ASSERT_EQ(symlink((at + ".b").c_str(), at.c_str()), 0);
             ASSERT_EQ(symlink(at.c_str(), (at + ".b").c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_store();
        c.make(p);
        struct stat before;
        // lstat, because stat would fail on the link loop and would describe /dev/zero instead of
        // the link to it.
        ASSERT_EQ(lstat(p.c_str(), &before), 0);
        Load l = load(nullptr);
        EXPECT_EQ(l.result, 0);
        EXPECT_EQ(l.out, missing);
        EXPECT_EQ(store_names(), std::vector<std::string>{"Vandrel"});
        // Nothing is written into it or over it, and no copy is made of it.
        EXPECT_EQ(save(), "saving profiles... WARNING: no write access to " + p + "\n");
        struct stat after;
        ASSERT_EQ(lstat(p.c_str(), &after), 0);
        // The same inode means that no new file was renamed over the entry.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_FALSE(file_exists(p + ".damaged"));
        // rm -rf handles each kind made here and removes links without following them. The place
        // has to be free before the next case creates its own entry.
        run_command("rm -rf '" + p + "' '" + p + ".b'");
    }
}
