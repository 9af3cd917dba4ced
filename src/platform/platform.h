// Desktop platform layer: the few things the game asks of the operating system.
#pragma once

#include <stddef.h>
#include <stdio.h>

// Room for any path the game builds from install_dir and a folder entry: the system's
// limit, far beyond an install folder of 259 characters and two names of 255 bytes.
enum { PLAT_PATH_MAX = 4096 };

// Sorted names of one folder, without "." and "..".
struct PlatDirEntries {
    char** names;  // each its own zero-terminated copy
    int count;
};

// Folder of the running executable (symlinks resolved), without the final '/'.
// Returns 0 on success, 1 when it cannot be found or does not fit. Called by the program entry.
int plat_exe_dir(char* out, size_t size);

// The user's documents folder: $XDG_CONFIG_HOME when set and absolute, else $HOME/.config.
// Returns 0 on success, 1 when it does not fit. Called by the configuration.
int plat_documents_dir(char* out, size_t size);

// Creates a folder and its missing parents; returns 0 when it exists afterwards.
int plat_make_dirs(const char* path);

// Lists a folder sorted by name in byte order; returns 0, or 1 when it cannot be read.
int plat_list_dir(const char* path, PlatDirEntries* out);

// Frees what plat_list_dir returned and empties the record.
void plat_free_dir_entries(PlatDirEntries* entries);

// 1 when the path names a folder, else 0.
int plat_is_dir(const char* path);

// Opens path for reading as bytes when it is a regular file (or a link to one); null
// for a folder, FIFO, device or anything unreadable. Never blocks in open, whatever the
// path names. Used for every file the game reads.
FILE* plat_open_regular(const char* path);

// 1 when path names a regular file (links followed), else 0.
int plat_is_regular(const char* path);

// Size of a file in bytes, or -1 when it cannot be asked.
long long plat_file_size(const char* path);

// Milliseconds of the monotonic clock; seeds the random generator at start-up.
unsigned int plat_ticks_ms(void);
