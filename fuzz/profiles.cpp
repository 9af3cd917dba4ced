// prf_load -> prf_save -> prf_load on any file: the second load gives the same store
// (its save the same bytes), and the best-profiles table ranks what was loaded.
#include <string.h>

#include "base/dynlist.h"
#include "base/text.h"
#include "profiles/best.h"
#include "profiles/profile.h"

#include "common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_quiet();
    return 0;
}

static std::string save_to(const std::string& path)
{
    text_copy(profiles_path, sizeof(profiles_path), path.c_str());
    prf_save();
    return fuzz_read(path);
}

static void clear_store(void)
{
    prf_free_names();
    dl_clear(&profiles);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string dir = fuzz_scratch();
    std::string first = dir + "/pellix.prfs", second = dir + "/second.prfs";
    remove((first + ".damaged").c_str());
    remove(second.c_str());
    if (!fuzz_write(first, data, size))
        return 0;
    text_copy(profiles_path, sizeof(profiles_path), first.c_str());
    int loaded = prf_load();
    FUZZ_CHECK(profiles.count >= 1);
    FUZZ_CHECK(profile_name_count == profiles.count);
    for (int i = 0; i < profile_name_count; i++)
        FUZZ_CHECK(strlen(profile_names[i]) < PRF_NAME_SIZE);

    BestRow rows[BEST_MAX_ROWS];
    int n = prf_rank_best(rows);
    FUZZ_CHECK(n >= 1 && n <= BEST_MAX_ROWS && n <= profiles.count);
    for (int i = 1; i < n; i++)
        FUZZ_CHECK(rows[i - 1].score >= rows[i].score);

    std::string saved = save_to(first);
    // A file read without damage is written back no longer than it was (a negative set
    // count is written as 0, and bytes after the last record are dropped).
    if (loaded && fuzz_read(first + ".damaged").empty())
        FUZZ_CHECK(saved.size() <= size);
    clear_store();
    FUZZ_CHECK(!saved.empty());
    FUZZ_CHECK(prf_load() == 1);
    FUZZ_CHECK(save_to(second) == saved);
    clear_store();
    return 0;
}
