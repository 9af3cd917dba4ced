// Whole-file replacement through a temporary file and a rename, so that a crash,
// a full disk or a kill in the middle of a save leaves the old file or the new one.
#include "base/safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/text.h"

FILE* safe_open(SafeFile* safe, const char* path)
{
    safe->file = NULL;
    if (text_copy(safe->path, sizeof(safe->path), path))
        return NULL;
    snprintf(safe->temp_path, sizeof(safe->temp_path), "%s.XXXXXX", path);
    int fd = mkstemp(safe->temp_path);
    if (fd < 0)
        return NULL;
    fchmod(fd, 0644);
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
