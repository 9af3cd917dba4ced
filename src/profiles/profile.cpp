// The profile store and the binary profiles file "pellix.prfs".
#include "profiles/profile.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/safefile.h"
#include "base/text.h"
#include "core/codes.h"
#include "platform/platform.h"

// Constant-initialised, so the store is a valid empty list even before start-up runs.
DynList profiles = {DL_AUTODELETE, 0, {&profiles.tail, NULL, NULL},
                    {NULL, &profiles.head, NULL}, prf_free};  // every player, in file order
char** profile_names = NULL;  // menu copies of the names, rebuilt by prf_update_names
int profile_name_count = 0;   // entries in profile_names
char profiles_path[256];      // the profiles file

static int damaged_pending = 0;  // the file read last was damaged: copy it aside before a save
static int line_open = 0;        // "loading profiles... " still waits for its line end

static const char* const default_name = DEFAULT_PROFILE_NAME;

// ---- reading ---------------------------------------------------------------------

static int32_t get_le32(const unsigned char* b)
{
    return (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 |
                     (uint32_t)b[3] << 24);
}

static int read_exact(FILE* file, void* dst, size_t size)
{
    return fread(dst, 1, size, file) == size;
}

static int read_i32(FILE* file, int32_t* value)
{
    unsigned char b[4];
    if (!read_exact(file, b, 4))
        return 0;
    *value = get_le32(b);
    return 1;
}

static int read_f32(FILE* file, float* value)
{
    int32_t bits;
    if (!read_i32(file, &bits))
        return 0;
    memcpy(value, &bits, 4);
    return 1;
}

// Warnings break the open "loading profiles... " line.
static void begin_warning(void)
{
    if (line_open)
        printf("\n");
    line_open = 0;
    damaged_pending = 1;
}

// A damaged record: reading stops here, the profiles before it stay.
static void report_damage(int record, const char* reason)
{
    begin_warning();
    printf("WARNING: profiles file %s is damaged at profile %i (%s); keeping the %i profiles "
           "before it, the file is kept as %s.damaged\n",
           profiles_path, record, reason, profiles.count, profiles_path);
}

// A name without its terminator: cut at its last byte, and reading goes on.
static void report_cut_name(int record, const char* what)
{
    begin_warning();
    printf("WARNING: profiles file %s: profile %i: %s not terminated, cut at its last byte; the "
           "file is kept as %s.damaged\n",
           profiles_path, record, what, profiles_path);
}

static Profile* new_profile(void)
{
    Profile* profile = (Profile*)calloc(1, sizeof(Profile));
    if (profile)
        dl_init(&profile->sets, DL_AUTODELETE | DL_NOCALLBACK, NULL);
    return profile;
}

// A name may end anywhere in its field, the bytes after its zero are kept as they are;
// only a field without any zero is cut, at its last byte (then 1).
static int cut_unterminated(char* name, size_t size)
{
    if (memchr(name, 0, size))
        return 0;
    name[size - 1] = 0;
    return 1;
}

// Reads one set record into info; NULL when fine, else what is wrong with it.
static const char* read_set(FILE* file, SetInfo* info, int* name_cut)
{
    if (!read_exact(file, info->set_name, PRF_SET_NAME_SIZE) ||
        !read_i32(file, &info->total_levels) || !read_i32(file, &info->levels_per_chapter) ||
        !read_i32(file, &info->chapter_count))
        return "file ends early";
    *name_cut = cut_unterminated(info->set_name, PRF_SET_NAME_SIZE);
    if (info->total_levels < 0 || info->levels_per_chapter < 0 || info->chapter_count < 0)
        return "negative size";
    if (info->chapter_count > PRF_MAX_CHAPTERS)
        return "more than 10 chapters";
    if (info->total_levels > PRF_MAX_LEVELS)
        return "more than 100 levels";
    if ((int64_t)info->chapter_count * info->levels_per_chapter != info->total_levels)
        return "level count is not chapters x levels";
    if (!read_exact(file, info->chapter_open, (size_t)info->chapter_count) ||
        !read_exact(file, info->solved_flags, (size_t)info->total_levels))
        return "file ends early";
    return NULL;
}

// Reads one profile record into *out; NULL when fine, else what is wrong with it
// (written into reason; *out is then NULL).
static const char* read_profile(FILE* file, int record, Profile** out, char* reason,
                                size_t size)
{
    *out = NULL;
    Profile* profile = new_profile();
    if (!profile)
        return "out of memory";
    int32_t set_count = 0;
    if (!read_exact(file, profile->name, PRF_NAME_SIZE) ||
        !read_i32(file, &profile->levels_solved) || !read_i32(file, &profile->total_score) ||
        !read_f32(file, &profile->limit_average) || !read_i32(file, &set_count)) {
        prf_free(profile);
        return "file ends early";
    }
    if (cut_unterminated(profile->name, PRF_NAME_SIZE))
        report_cut_name(record, "name");
    for (int32_t i = 0; i < set_count; i++) {
        SetInfo* info = (SetInfo*)calloc(1, sizeof(SetInfo));
        if (!info) {
            prf_free(profile);
            return "out of memory";
        }
        int name_cut = 0;
        const char* what = read_set(file, info, &name_cut);
        if (what) {
            snprintf(reason, size, "set record %i: %s", (int)i + 1, what);
            free(info);
            prf_free(profile);
            return reason;
        }
        if (name_cut) {
            snprintf(reason, size, "name of set record %i", (int)i + 1);
            report_cut_name(record, reason);
        }
        dl_insert(&profile->sets, profile->sets.count, info);
    }
    *out = profile;
    return NULL;
}

// The common end of every load: the names follow the store.
static int load_done(int result)
{
    line_open = 0;
    prf_update_names();
    return result;
}

int prf_load(void)
{
    int result = 0;
    damaged_pending = 0;
    printf("loading profiles... ");
    line_open = 1;
    FILE* file = profiles_path[0] ? plat_open_regular(profiles_path) : NULL;
    if (!file) {
        // A file that exists but cannot be read must not be replaced unseen.
        if (profiles_path[0] && errno != ENOENT && errno != ENOTDIR)
            damaged_pending = 1;
        printf("\nWARNING: file %s does not exist; cannot read profiles\n", profiles_path);
        prf_create(default_name);
        return load_done(0);
    }
    unsigned char head[5] = {0, 0, 0, 0, 0};
    size_t got = fread(head, 1, 5, file);
    if (got == 5 && memcmp(head, "ascii", 5) == 0) {
        printf("\nWARNING: trying to load in ascii instead of raw binary format; cannot read "
               "profiles\n");
        prf_create(default_name);
        fclose(file);
        return load_done(0);
    }
    // A file shorter than the counter reads as those bytes, zero-filled: empty is 0.
    rewind(file);
    unsigned char count_bytes[4] = {0, 0, 0, 0};
    got = fread(count_bytes, 1, 4, file);
    int32_t count = get_le32(count_bytes);
    if (count <= 0) {
        printf("WARNING: bad profile counter: %i\n", (int)count);
        prf_create(default_name);
        printf("ok\n");
        fclose(file);
        return load_done(0);
    }
    const char* damage = got == 4 ? NULL : "file ends early";
    char reason[80];
    int record = 1;
    for (int32_t i = 0; i < count && !damage; i++) {
        Profile* profile = NULL;
        record = (int)i + 1;
        damage = read_profile(file, record, &profile, reason, sizeof(reason));
        if (profile)
            dl_insert(&profiles, profiles.count, profile);
    }
    fclose(file);
    if (damage) {
        report_damage(record, damage);
        // Nothing intact: go on as for a missing file (the damaged one is still kept).
        if (profiles.count == 0)
            prf_create(default_name);
        else
            result = 1;
    } else {
        printf("ok\n");
        result = 1;
    }
    return load_done(result);
}

// ---- writing ---------------------------------------------------------------------

static void put_bytes(FILE* file, const void* src, size_t size, int* ok)
{
    if (*ok && fwrite(src, 1, size, file) != size)
        *ok = 0;
}

static void put_i32(FILE* file, int32_t value, int* ok)
{
    uint32_t v = (uint32_t)value;
    unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                          (unsigned char)(v >> 24)};
    put_bytes(file, b, 4, ok);
}

static void put_f32(FILE* file, float value, int* ok)
{
    int32_t bits;
    memcpy(&bits, &value, 4);
    put_i32(file, bits, ok);
}

static void put_set(FILE* file, const SetInfo* info, int* ok)
{
    // The record never holds more than its arrays; a bad size would write past them.
    int chapters = info->chapter_count;
    int levels = info->total_levels;
    if (chapters < 0 || chapters > PRF_MAX_CHAPTERS || levels < 0 || levels > PRF_MAX_LEVELS) {
        *ok = 0;
        return;
    }
    put_bytes(file, info->set_name, PRF_SET_NAME_SIZE, ok);
    put_i32(file, info->total_levels, ok);
    put_i32(file, info->levels_per_chapter, ok);
    put_i32(file, info->chapter_count, ok);
    put_bytes(file, info->chapter_open, (size_t)chapters, ok);
    put_bytes(file, info->solved_flags, (size_t)levels, ok);
}

static void put_store(FILE* file, int* ok)
{
    put_i32(file, profiles.count, ok);
    for (DynNode* node = profiles.head.next; node != &profiles.tail; node = node->next) {
        const Profile* profile = (const Profile*)node->item;
        put_bytes(file, profile->name, PRF_NAME_SIZE, ok);
        put_i32(file, profile->levels_solved, ok);
        put_i32(file, profile->total_score, ok);
        put_f32(file, profile->limit_average, ok);
        put_i32(file, profile->sets.count, ok);
        for (DynNode* s = profile->sets.head.next; s != &profile->sets.tail; s = s->next)
            put_set(file, (const SetInfo*)s->item, ok);
    }
}

// Copies the damaged file to path.damaged (replacing an older copy); 0 when done.
static int keep_damaged_copy(char* copy_path, size_t size)
{
    snprintf(copy_path, size, "%s.damaged", profiles_path);
    // A folder, FIFO or device holds no profiles to keep (and the save refuses it).
    if (!plat_is_regular(profiles_path))
        return 0;
    FILE* in = plat_open_regular(profiles_path);
    if (!in)
        return errno == ENOENT ? 0 : 1;  // gone meanwhile: nothing left to keep
    SafeFile safe;
    FILE* out = safe_open(&safe, copy_path);
    if (!out) {
        fclose(in);
        return 1;
    }
    char buf[4096];
    int ok = 1;
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), in)) > 0)
        put_bytes(out, buf, n, &ok);
    if (ferror(in))
        ok = 0;
    fclose(in);
    if (!ok) {
        safe_abort(&safe);
        return 1;
    }
    return safe_commit(&safe);
}

void prf_save(void)
{
    printf("saving profiles... ");
    if (!profiles_path[0]) {
        printf("WARNING: no write access to %s\n", profiles_path);
        return;
    }
    if (damaged_pending) {
        char copy_path[sizeof(profiles_path) + 16];
        if (keep_damaged_copy(copy_path, sizeof(copy_path)) != 0) {
            printf("WARNING: no write access to %s\n", copy_path);
            return;
        }
        damaged_pending = 0;
    }
    SafeFile safe;
    FILE* file = safe_open(&safe, profiles_path);
    if (!file) {
        printf("WARNING: no write access to %s\n", profiles_path);
        return;
    }
    int ok = 1;
    put_store(file, &ok);
    if (!ok) {
        safe_abort(&safe);
        printf("WARNING: no write access to %s\n", profiles_path);
        return;
    }
    if (safe_commit(&safe) != 0) {
        printf("WARNING: no write access to %s\n", profiles_path);
        return;
    }
    printf("ok\n");
}

// ---- store operations ------------------------------------------------------------

void prf_create(const char* name)
{
    for (DynNode* node = profiles.head.next; node != &profiles.tail; node = node->next) {
        if (strcmp(((const Profile*)node->item)->name, name) == 0) {
            printf("WARNING: profile '%s' already exists\n", name);
            return;
        }
    }
    Profile* profile = new_profile();
    if (!profile)
        return;
    text_copy(profile->name, sizeof(profile->name), name);
    dl_insert(&profiles, profiles.count, profile);
}

void prf_clear(Profile* profile)
{
    dl_clear(&profile->sets);
    profile->levels_solved = 0;
    profile->total_score = 0;
    profile->limit_average = 0.0f;
}

int prf_delete(int index)
{
    if (profiles.count < 2) {
        printf("WARNING: last profile cannot be deleted\n");
        return 0;
    }
    return dl_delete_at(&profiles, index) == 0;
}

void prf_free(void* item)
{
    Profile* profile = (Profile*)item;
    dl_clear(&profile->sets);
    free(profile);
}

void prf_free_names(void)
{
    text_list_free(&profile_names, &profile_name_count);
}

void prf_update_names(void)
{
    prf_free_names();
    if (profiles.count == 0)
        return;
    profile_names = (char**)calloc((size_t)profiles.count, sizeof(char*));
    if (!profile_names)
        return;
    for (DynNode* node = profiles.head.next; node != &profiles.tail; node = node->next) {
        char* copy = (char*)calloc(1, PRF_LIST_NAME_SIZE);
        if (!copy)
            break;
        text_copy(copy, PRF_LIST_NAME_SIZE, ((const Profile*)node->item)->name);
        profile_names[profile_name_count++] = copy;
    }
}
