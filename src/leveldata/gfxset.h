// Graphics sets: one folder of board images per set under "gfx", all loaded at start-up.
#pragma once

#include <SDL.h>

#include "base/dynlist.h"

struct GfxSet {
    char name[16];            // the folder name, cut to 15 characters
    int usable;               // 1 when every required image loaded
    SDL_Surface* background;  // optional; drawn opaque
    SDL_Surface* wall;        // three looks side by side; drawn opaque
    SDL_Surface* floor;       // drawn opaque
    SDL_Surface* arrow_r;     // the rest keep the black colour key
    SDL_Surface* arrow_l;
    SDL_Surface* arrow_u;
    SDL_Surface* arrow_d;
    SDL_Surface* barrier_ud;
    SDL_Surface* barrier_lr;
    SDL_Surface* teleport[4];
    SDL_Surface* crumble;     // three states side by side
};

extern DynList gfxset_list;  // every set found, usable or not, in listing order

// Loads every set folder of install_dir/gfx into gfxset_list (emptied first); a missing
// gfx folder ends the program. Called once by res_load.
void gfxset_load_all(void);

// Frees every surface of the set and the record; null is ignored. The list's destroy
// callback; res_free releases the sets with dl_clear(&gfxset_list).
void gfxset_free(GfxSet* set);

// The first usable set whose name begins with gfx_set, else (with a warning) the first
// usable set; no usable set ends the program. Called at level set-up.
GfxSet* gfxset_choose(const char* gfx_set);
