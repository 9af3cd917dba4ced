// Desktop platform layer: executable folder, documents folder, folders and files, clock.
#include "platform/platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

// Wraps the Linux and POSIX calls for finding folders, listing and checking files, and reading a
// clock. The functions that fill a caller's buffer, make folders or list one return 0 for success
// and 1 for failure, whereas the plat_is_ checks return non-zero for yes. A listing belongs to the
// caller until plat_free_dir_entries releases it.
int plat_exe_dir(char* out, size_t size)
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return 1;
    // readlink adds no terminator; the byte held back from its size leaves room for this one.
    path[n] = 0;
    char* slash = strrchr(path, '/');
    if (!slash)
        return 1;
    *slash = 0;
    // Checked before copying, so out is untouched on failure.
    if (strlen(path) + 1 > size)
        return 1;
    memcpy(out, path, strlen(path) + 1);
    return 0;
}

// The home folder from the environment, or from the password database when unset.
static const char* home_dir(void)
{
    const char* home = getenv("HOME");
    if (home && home[0])
        return home;
    struct passwd* pw = getpwuid(getuid());
    if (pw && pw->pw_dir && pw->pw_dir[0])
        return pw->pw_dir;
    return ".";
}

int plat_documents_dir(char* out, size_t size)
{
    const char* xdg = getenv("XDG_CONFIG_HOME");
    int n;
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and the home folder is used.
    if (xdg && xdg[0] == '/')
        n = snprintf(out, size, "%s", xdg);
    else
        n = snprintf(out, size, "%s/.config", home_dir());
    // snprintf returns the length it needed: "/home/u/.config" needs 15, so a size of 15 or less
    // fails.
    return (n < 0 || (size_t)n >= size) ? 1 : 0;
}

int plat_make_dirs(const char* path)
{
    char buf[4096];
    size_t len = strlen(path);
    if (len == 0 || len >= sizeof(buf))
        return 1;
    memcpy(buf, path, len + 1);
    // Starting at 1 keeps a leading slash from giving an empty path, and running to len includes
    // the last folder: "/a/b" makes "/a" at 2 and "/a/b" at 4.
    for (size_t i = 1; i <= len; i++) {
        if (buf[i] != '/' && buf[i] != 0)
            continue;
        char keep = buf[i];
        buf[i] = 0;
        if (mkdir(buf, 0755) != 0 && errno != EEXIST)
            return 1;
        buf[i] = keep;
    }
    // EEXIST is also reported for a plain file of that name, so the result is checked here.
    return plat_is_dir(path) ? 0 : 1;
}

static int compare_names(const void* a, const void* b)
{
    // qsort passes pointers to the array's elements, hence the extra level. The order is by byte,
    // so "B" comes before "a".
    return strcmp(*(char* const*)a, *(char* const*)b);
}

int plat_list_dir(const char* path, PlatDirEntries* out)
{
    // Emptied before opendir, so a failed listing can still be passed to plat_free_dir_entries.
    out->names = NULL;
    out->count = 0;
    DIR* dir = opendir(path);
    if (!dir)
        return 1;
    int capacity = 0;
    struct dirent* ent;
    while ((ent = readdir(dir)) != NULL) {
        if (strcmp(ent->d_name, ".") == 0 || strcmp(ent->d_name, "..") == 0)
            continue;
        if (out->count == capacity) {
            capacity = capacity ? capacity * 2 : 16;
            out->names = (char**)realloc(out->names, sizeof(char*) * capacity);
        }
        out->names[out->count++] = strdup(ent->d_name);
    }
    closedir(dir);
    if (out->count > 1)
        qsort(out->names, out->count, sizeof(char*), compare_names);
    return 0;
}

void plat_free_dir_entries(PlatDirEntries* entries)
{
    for (int i = 0; i < entries->count; i++)
        free(entries->names[i]);
    free(entries->names);
    // Resetting the fields makes a second call harmless.
    entries->names = NULL;
    entries->count = 0;
}

int plat_is_dir(const char* path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as one.
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

long long plat_file_size(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return -1;
    return (long long)st.st_size;
}

unsigned int plat_ticks_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 12 s and 345678901 ns give 12345. The result wraps after about 49.7 days, so compare times
    // by unsigned subtraction.
    return (unsigned int)(ts.tv_sec * 1000u + ts.tv_nsec / 1000000);
}

FILE* plat_open_regular(const char* path)
{
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return NULL;
    struct stat st;
    // Checking the open descriptor, not the path, means the file tested is the one read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        // Set after close, which may change errno itself.
        errno = EINVAL;
        return NULL;
    }
    // The flag was needed only for opening; reads go back to blocking.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "rb");
    // Without a FILE to own it, the descriptor must be closed here; otherwise fclose does it.
    if (!file)
        close(fd);
    return file;
}

int plat_is_regular(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
