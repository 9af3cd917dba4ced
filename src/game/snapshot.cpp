// Screenshots: the screen as a BMP in the current folder, numbered, never over a file
// that is already there.
#include "game/snapshot.h"

#include <errno.h>
#include <stdio.h>

#include <SDL.h>

#include "core/globals.h"
#include "game/gamestate.h"

enum { MAX_TRIES = 10000 };  // numbers tried past existing files before giving up

int snapshot_save(void)
{
    if (!screen)
        return 0;
    for (int tries = 0; tries < MAX_TRIES; tries++) {
        char name[32];
        snprintf(name, sizeof(name), "snapshot_%i.bmp", game.snapshot_count);
        // "x": the file is made new or not at all, so an existing one is never replaced.
        FILE* file = fopen(name, "wbx");
        if (!file && errno == EEXIST) {
            game.snapshot_count++;
            continue;
        }
        if (!file)
            return 0;
        game.snapshot_count++;
        SDL_RWops* rw = SDL_RWFromFP(file, 1);
        if (!rw) {
            fclose(file);
            return 0;
        }
        return SDL_SaveBMP_RW(screen, rw, 1) == 0 ? 1 : 0;
    }
    return 0;
}
