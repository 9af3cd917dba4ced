// Directory listing: walks the entries of one folder in name order.
#pragma once

#include "platform/platform.h"

struct DirReader {
    char path[4096];         // the folder as it was opened
    PlatDirEntries entries;  // its entries, sorted by name
    int next;                // position of the entry dir_next hands out next
    char name[256];          // the entry handed out last; empty before the first
};

// Opens a listing of path (with or without a trailing '/'); null when the folder
// cannot be read or holds no entry. Used to test folders and to find data files.
DirReader* dir_open(const char* path);

// Next entry name (owned by the reader, valid until the next call), or null at the end.
const char* dir_next(DirReader* reader);

// Starts the listing again from its first entry.
void dir_rewind(DirReader* reader);

// Ends the listing and frees the reader; null is ignored.
void dir_close(DirReader* reader);
