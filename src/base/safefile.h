// Files replaced whole: written to a temporary file beside them, then renamed over.
#pragma once

#include <stddef.h>
#include <stdio.h>

struct SafeFile {
    FILE* file;           // the temporary file being written
    char path[4096];      // the file it will replace, links followed
    char temp_path[4200]; // the temporary file in the same folder
};

// Opens a fresh temporary file beside the file that path names (symbolic links
// followed), with that file's permission bits; the stream, or null when it cannot be made.
FILE* safe_open(SafeFile* safe, const char* path);

// Flushes and closes the temporary file and renames it over the path.
// 0 on success; on any failure the temporary file is removed, the old file stays, 1.
int safe_commit(SafeFile* safe);

// Drops the temporary file; the old file stays.
void safe_abort(SafeFile* safe);

// Replaces path with size bytes of data through safe_open and safe_commit; 0 on success.
int safe_write_file(const char* path, const void* data, size_t size);
