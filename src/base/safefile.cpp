// Whole-file replacement through a temporary file and a rename, so that a crash,
// a full disk or a kill in the middle of a save leaves the old file or the new one.
#include "base/safefile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/text.h"

enum { MAX_LINKS = 40 };  // as the kernel: a longer chain is taken for a loop

// Follows symbolic links from path to the file they finally name, so that a rename
// replaces that file and the links stay (settings kept in a dotfiles folder and linked).
// A link to a file that does not exist yet names that file. 0 when target holds it.
static int resolve_links(const char* path, char* target, size_t size)
{
    if (text_copy(target, size, path))
        return 1;
    for (int i = 0; i < MAX_LINKS; i++) {
        struct stat st;
        if (lstat(target, &st) != 0)
            return errno == ENOENT ? 0 : 1;
        if (!S_ISLNK(st.st_mode))
            return 0;
        char link[4096];
        ssize_t n = readlink(target, link, sizeof(link) - 1);
        if (n < 0 || (size_t)n >= sizeof(link) - 1)
            return 1;
        link[n] = 0;
        if (link[0] == '/') {
            if (text_copy(target, size, link))
                return 1;
            continue;
        }
        // A relative link is read from the folder that holds it.
        char* slash = strrchr(target, '/');
        size_t folder = slash ? (size_t)(slash - target) + 1 : 0;
        if (folder + (size_t)n >= size)
            return 1;
        memcpy(target + folder, link, (size_t)n + 1);
    }
    return 1;
}

// Opens the one temporary file of a target, locked against another save of it. A file
// left there by a process killed in the middle of a save is not locked and is reused;
// one that another save renamed away while we waited for its lock is opened again.
static int open_temp(const char* temp_path)
{
    for (int attempt = 0; attempt < 8; attempt++) {
        // O_NOFOLLOW and O_NONBLOCK: a link, FIFO or device put there is never written.
        int fd = open(temp_path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0)
            return -1;
        struct stat held, named;
        if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || flock(fd, LOCK_EX) != 0) {
            close(fd);
            return -1;
        }
        if (lstat(temp_path, &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            if (ftruncate(fd, 0) != 0) {
                close(fd);
                return -1;
            }
            return fd;
        }
        close(fd);
    }
    return -1;
}

FILE* safe_open(SafeFile* safe, const char* path)
{
    safe->file = NULL;
    if (resolve_links(path, safe->path, sizeof(safe->path)))
        return NULL;
    // Only a regular file is replaced: a folder, FIFO or device in its place stays.
    // The new file keeps the permission bits of the one it replaces.
    mode_t mode = 0644;
    struct stat st;
    if (lstat(safe->path, &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return NULL;
        mode = st.st_mode & 0777;
    }
    int len = snprintf(safe->temp_path, sizeof(safe->temp_path), "%s%s", safe->path,
                       SAFE_TEMP_SUFFIX);
    if (len < 0 || len >= (int)sizeof(safe->temp_path))
        return NULL;
    int fd = open_temp(safe->temp_path);
    if (fd < 0)
        return NULL;
    fchmod(fd, mode);
    safe->file = fdopen(fd, "wb");
    if (!safe->file) {
        unlink(safe->temp_path);
        close(fd);
    }
    return safe->file;
}

int safe_commit(SafeFile* safe)
{
    if (!safe->file)
        return 1;
    int failed = fflush(safe->file) != 0 || ferror(safe->file);
    if (!failed)
        failed = fsync(fileno(safe->file)) != 0;
    // Renamed while the lock is held, so no other save can reuse the name meanwhile.
    if (!failed)
        failed = rename(safe->temp_path, safe->path) != 0;
    if (failed)
        unlink(safe->temp_path);
    failed |= fclose(safe->file) != 0;
    safe->file = NULL;
    return failed;
}

void safe_abort(SafeFile* safe)
{
    if (!safe->file)
        return;
    unlink(safe->temp_path);
    fclose(safe->file);
    safe->file = NULL;
}

int safe_write_file(const char* path, const void* data, size_t size)
{
    SafeFile safe;
    FILE* file = safe_open(&safe, path);
    if (!file)
        return 1;
    if (fwrite(data, 1, size, file) != size) {
        safe_abort(&safe);
        return 1;
    }
    return safe_commit(&safe);
}
