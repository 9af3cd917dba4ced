// Files replaced whole: written to a temporary file beside them, then renamed over.
#pragma once

#include <stddef.h>
#include <stdio.h>

// The temporary file of a target is the target's name with this suffix: one name per
// target, so a file left by a process killed in the middle of a save is reused, and
// thereby cleared, by the next save.
#define SAFE_TEMP_SUFFIX ".saving"

struct SafeFile {
    FILE* file;           // the temporary file being written
    char path[4096];      // the file it will replace, links followed
    char temp_path[4200]; // the temporary file in the same folder
};

// Opens the temporary file beside the file that path names (symbolic links followed),
// with that file's permission bits; the stream, or null when it cannot be made or when
// something other than a regular file is in the target's place.
FILE* safe_open(SafeFile* safe, const char* path);

// Flushes, syncs and renames the temporary file over the path, then closes it.
// 0 on success; on any failure the temporary file is removed, the old file stays, 1.
int safe_commit(SafeFile* safe);

// Drops the temporary file; the old file stays.
void safe_abort(SafeFile* safe);

// Replaces path with size bytes of data through safe_open and safe_commit; 0 on success.
int safe_write_file(const char* path, const void* data, size_t size);
