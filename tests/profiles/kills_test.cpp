// Saves of the profiles and the configuration under random SIGKILLs and on a full
// file system: the files always read as the old store or the new one, never a torn one,
// and the next save leaves no temporary file behind.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/text.h"
#include "profiles/profile.h"
#include "shell/config.h"
#include "support/testutil.h"

namespace {

std::vector<std::string> entries_of(const std::string& folder)
{
    std::vector<std::string> out;
    DIR* d = opendir(folder.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
            out.push_back(e->d_name);
    if (d)
        closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

void clear_store()
{
    dl_clear(&profiles);
    prf_free_names();
}

// Two stores of different sizes, so that a file cut short or mixed from both matches
// neither: which 0 has 300 profiles, which 1 has 500, each with one set record.
void make_store(int which)
{
    clear_store();
    int count = which ? 500 : 300;
    for (int i = 0; i < count; i++) {
        char name[12];
        snprintf(name, sizeof(name), "%c%d", which ? 'B' : 'A', i);
        prf_create(name);
        Profile* p = (Profile*)profiles.tail.prev->item;
        p->levels_solved = i;
        p->total_score = i * 10 + which;
        SetInfo* info = (SetInfo*)calloc(1, sizeof(SetInfo));
        text_copy(info->set_name, sizeof(info->set_name), "Meadow");
        info->chapter_count = 5;
        info->levels_per_chapter = 7;
        info->total_levels = 35;
        info->chapter_open[0] = 1;
        info->solved_flags[i % 35] = 1;
        dl_insert(&p->sets, p->sets.count, info);
    }
    memset(&Config, 0, sizeof(Config));
    cfg_defaults();
    text_copy(Config.profile_name, sizeof(Config.profile_name), which ? "Beta" : "Alpha");
    Config.volume = which ? 7 : 3;
    Config.profile_index = which ? 499 : 299;
}

class SaveFaults : public testing::Test {
protected:
    void SetUp() override
    {
        saved_config_path_ = config_path;
        point_at(dir.path());
        capture([] { prf_load(); });  // clears a damage note of an earlier test
        clear_store();
    }
    void TearDown() override
    {
        clear_store();
        text_copy(config_path, sizeof(config_path), saved_config_path_.c_str());
    }

    void point_at(const std::string& folder)
    {
        prfs = folder + "/pellix.prfs";
        conf = folder + "/pellix.conf";
        text_copy(profiles_path, sizeof(profiles_path), prfs.c_str());
        text_copy(config_path, sizeof(config_path), conf.c_str());
    }

    // Saves both files of a store; what prf_save printed.
    std::string save_both()
    {
        return capture([] {
                   cfg_save();
                   prf_save();
               })
            .out;
    }

    TempDir dir;
    std::string prfs, conf;
    std::string saved_config_path_;
};

}  // namespace

TEST_F(SaveFaults, RandomKillsDuringSavesLeaveTheOldOrTheNewStore)
{
    // The bytes of both stores, and how long one save of each takes here.
    std::string prf_bytes[2], conf_bytes[2];
    auto start = std::chrono::steady_clock::now();
    for (int which = 0; which < 2; which++) {
        make_store(which);
        ASSERT_EQ(save_both(), "saving profiles... ok\n");
        prf_bytes[which] = read_file(prfs);
        conf_bytes[which] = read_file(conf);
    }
    auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
    ASSERT_NE(prf_bytes[0].size(), prf_bytes[1].size());

    // Each round a child saves the two stores in turn without end and is killed after a
    // random time of up to two save cycles; then the files are read and saved again.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<long> delay(0, 2 * cycle + 200);
    const int rounds = 80;
    int temp_left = 0, seen[2] = {0, 0};
    for (int round = 0; round < rounds; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            for (int which = round & 1;; which ^= 1) {
                make_store(which);
                cfg_save();
                prf_save();
            }
        }
        ASSERT_GT(child, 0);
        usleep((useconds_t)delay(random));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string now_prfs = read_file(prfs), now_conf = read_file(conf);
        int prf_which = now_prfs == prf_bytes[0] ? 0 : now_prfs == prf_bytes[1] ? 1 : -1;
        int conf_which = now_conf == conf_bytes[0] ? 0 : now_conf == conf_bytes[1] ? 1 : -1;
        ASSERT_NE(prf_which, -1) << "torn profiles file of " << now_prfs.size() << " bytes";
        ASSERT_NE(conf_which, -1) << "torn configuration file";
        seen[prf_which]++;
        if (entries_of(dir.path()).size() > 2)
            temp_left++;

        // The file loads as that store, and the next save leaves only the two files.
        clear_store();
        EXPECT_EQ(capture([] { prf_load(); }).out, "loading profiles... ok\n");
        ASSERT_EQ(profiles.count, prf_which ? 500 : 300);
        EXPECT_EQ(save_both(), "saving profiles... ok\n");
        EXPECT_EQ(read_file(prfs), prf_bytes[prf_which]);
        EXPECT_EQ(entries_of(dir.path()),
                  (std::vector<std::string>{"pellix.conf", "pellix.prfs"}));
    }
    printf("%d kills over save cycles of %ld us: %d left the first store, %d the second, %d a temporary file\n", rounds,
           cycle / 2, seen[0], seen[1], temp_left);
    // The kills really landed inside saves, and on both sides of a rename.
    EXPECT_GT(temp_left, 0);
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

namespace {

// A small tmpfs mounted over a folder for the object's lifetime, where the system lets us.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& at) : path_(at)
    {
        make_dirs(at);
        mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, "size=128k,mode=0755") == 0;
        error_ = mounted_ ? 0 : errno;
    }
    ~SmallDisk()
    {
        if (mounted_)
            umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    int error() const { return error_; }

private:
    std::string path_;
    bool mounted_;
    int error_;
};

// Fills the file system of folder up to its last byte with one file.
void fill(const std::string& folder)
{
    int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    char block[4096] = {};
    size_t size = sizeof(block);
    while (size > 0) {
        if (write(fd, block, size) < 0) {
            ASSERT_EQ(errno, ENOSPC);
            size /= 2;  // the last pages, down to the last byte
        }
    }
    close(fd);
}

}  // namespace

TEST_F(SaveFaults, AFullFileSystemKeepsTheOldFiles)
{
    SmallDisk disk(dir.file("disk"));
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (" << strerror(disk.error())
                     << "); full disks are tested with a file size limit";
    point_at(dir.file("disk"));
    prf_create("Ann");
    ASSERT_EQ(save_both(), "saving profiles... ok\n");
    const std::string old_prfs = read_file(prfs), old_conf = read_file(conf);

    make_store(1);  // far more than fits
    fill(dir.file("disk"));
    EXPECT_EQ(save_both(), "saving profiles... WARNING: no write access to " + prfs + "\n");
    EXPECT_EQ(read_file(prfs), old_prfs);
    EXPECT_EQ(read_file(conf), old_conf);
    EXPECT_EQ(entries_of(dir.file("disk")),
              (std::vector<std::string>{"filler", "pellix.conf", "pellix.prfs"}));

    // With room again the same store is saved whole.
    ASSERT_EQ(unlink(dir.file("disk/filler").c_str()), 0);
    EXPECT_EQ(save_both(), "saving profiles... ok\n");
    clear_store();
    EXPECT_EQ(capture([] { prf_load(); }).out, "loading profiles... ok\n");
    EXPECT_EQ(profiles.count, 500);
    EXPECT_EQ(read_file(conf).substr(0, 5), std::string("Beta", 5));
}
