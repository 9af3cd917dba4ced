// Whole-file replacement through a temporary file and a rename, so that a crash,
// a full disk or a kill in the middle of a save leaves the old file or the new one.
#include "base/safefile.h"

#include <errno.h>
#include <fcntl.h>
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

FILE* safe_open(SafeFile* safe, const char* path)
{
    safe->file = NULL;
    if (resolve_links(path, safe->path, sizeof(safe->path)))
        return NULL;
    // The new file keeps the permission bits of the one it replaces.
    mode_t mode = 0644;
    struct stat st;
    if (stat(safe->path, &st) == 0)
        mode = st.st_mode & 0777;
    snprintf(safe->temp_path, sizeof(safe->temp_path), "%s.XXXXXX", safe->path);
    int fd = mkstemp(safe->temp_path);
    if (fd < 0)
        return NULL;
    fchmod(fd, mode);
    safe->file = fdopen(fd, "wb");
    if (!safe->file) {
        close(fd);
        unlink(safe->temp_path);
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
    failed |= fclose(safe->file) != 0;
    safe->file = NULL;
    if (!failed)
        failed = rename(safe->temp_path, safe->path) != 0;
    if (failed)
        unlink(safe->temp_path);
    return failed;
}

void safe_abort(SafeFile* safe)
{
    if (!safe->file)
        return;
    fclose(safe->file);
    safe->file = NULL;
    unlink(safe->temp_path);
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
