// Directory listing over the platform layer's sorted folder listing.
#include "base/dirreader.h"

#include <stdlib.h>
#include <string.h>

#include "base/text.h"

// Reads the folder again; 0 when it holds at least one entry.
static int dir_fill(DirReader* reader)
{
    // Releasing the old listing first lets dir_rewind refill the reader without leaking; on the
    // first fill calloc has left it zeroed.
    plat_free_dir_entries(&reader->entries);
    reader->next = 0;
    reader->name[0] = 0;
    if (plat_list_dir(reader->path, &reader->entries) != 0)
        return 1;
    return reader->entries.count > 0 ? 0 : 1;
}

DirReader* dir_open(const char* path)
{
    if (!path || !path[0])
        return NULL;
    // A path of 4096 bytes or more is refused, since a cut one could name another folder.
    if (strlen(path) >= sizeof(((DirReader*)0)->path))
        return NULL;
    DirReader* reader = (DirReader*)calloc(1, sizeof(DirReader));
    text_copy(reader->path, sizeof(reader->path), path);
    // An empty folder fails here just like an unreadable one.
    if (dir_fill(reader) != 0) {
        dir_close(reader);
        return NULL;
    }
    return reader;
}

const char* dir_next(DirReader* reader)
{
    if (reader->next >= reader->entries.count)
        return NULL;
    // Hands out a copy cut to 255 bytes and steps past the entry.
    text_copy(reader->name, sizeof(reader->name), reader->entries.names[reader->next++]);
    return reader->name;
}

void dir_rewind(DirReader* reader)
{
    dir_fill(reader);
}

void dir_close(DirReader* reader)
{
    if (!reader)
        return;
    plat_free_dir_entries(&reader->entries);
    free(reader);
}
