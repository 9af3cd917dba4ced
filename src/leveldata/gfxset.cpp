// Graphics sets: one folder of board images per set under "gfx", all loaded at start-up.
#include "leveldata/gfxset.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/dirreader.h"
#include "base/text.h"
#include "core/globals.h"
#include "graphics/surface.h"
#include "platform/platform.h"

DynList gfxset_list;  // every set found, usable or not

static void destroy_set(void* item)
{
    gfxset_free((GfxSet*)item);
}

// The list is ready before anyone can clear it, loaded or not.
namespace {
struct ListSetup {
    ListSetup() { dl_init(&gfxset_list, DL_AUTODELETE, destroy_set); }
} list_setup;
}  // namespace

// Loads one image of a set; a missing one yields null after ssur_load's message.
static SDL_Surface* load_image(const char* folder, const char* file)
{
    char path[PLAT_PATH_MAX];
    snprintf(path, sizeof(path), "gfx/%s/%s", folder, file);
    return ssur_load(path, SSUR_OPTIONAL);
}

static void remove_key(SDL_Surface* surface)
{
    if (surface)
        SDL_SetColorKey(surface, 0, 0);
}

// Loads a set from its folder; images come in the order the set's files are listed,
// barrier_lr before barrier_ud.
static GfxSet* load_set(const char* folder)
{
    printf("'%s'... \n", folder);
    GfxSet* set = (GfxSet*)calloc(1, sizeof(GfxSet));
    if (!set) {
        fprintf(stderr, "ERR: gfxset_load_all: not enough memory\n");
        exit(1);
    }
    text_copy(set->name, sizeof(set->name), folder);
    set->usable = 1;

    set->background = load_image(folder, "background.bmp");
    remove_key(set->background);  // optional: without it the board area stays black

    struct Required {
        SDL_Surface** field;
        const char* file;
    };
    const Required required[] = {
        {&set->wall, "wall.bmp"},
        {&set->floor, "floor.bmp"},
        {&set->arrow_r, "arrow_r.bmp"},
        {&set->arrow_l, "arrow_l.bmp"},
        {&set->arrow_u, "arrow_u.bmp"},
        {&set->arrow_d, "arrow_d.bmp"},
        {&set->barrier_lr, "barrier_lr.bmp"},
        {&set->barrier_ud, "barrier_ud.bmp"},
        {&set->teleport[0], "teleport0.bmp"},
        {&set->teleport[1], "teleport1.bmp"},
        {&set->teleport[2], "teleport2.bmp"},
        {&set->teleport[3], "teleport3.bmp"},
        {&set->crumble, "wall_crumble.bmp"},
    };
    for (const Required& r : required) {
        *r.field = load_image(folder, r.file);
        if (!*r.field)
            set->usable = 0;
    }
    if (set->usable) {
        printf("ok\n");
        remove_key(set->floor);
        remove_key(set->wall);
    }
    return set;
}

void gfxset_load_all(void)
{
    printf("loading graphics sets...\n");
    dl_clear(&gfxset_list);
    char folder[300];  // install_dir + "/gfx"
    snprintf(folder, sizeof(folder), "%s/gfx", install_dir);
    DirReader* dir = dir_open(folder);
    if (!dir) {
        fprintf(stderr, "ERROR: can't find directory '%s'\n", folder);
        exit(1);
    }
    const char* name;
    while ((name = dir_next(dir)) != NULL) {
        if (name[0] == '.')
            continue;
        char path[PLAT_PATH_MAX];
        snprintf(path, sizeof(path), "%s/%s", folder, name);
        if (!plat_is_dir(path))
            continue;
        // Paths use the real folder name; only the record's name is cut to its field.
        dl_insert(&gfxset_list, gfxset_list.count, load_set(name));
    }
    dir_close(dir);
}

void gfxset_free(GfxSet* set)
{
    if (!set)
        return;
    SDL_Surface* surfaces[] = {
        set->background, set->wall,       set->floor,       set->arrow_r,
        set->arrow_l,    set->arrow_u,    set->arrow_d,     set->barrier_ud,
        set->barrier_lr, set->teleport[0], set->teleport[1], set->teleport[2],
        set->teleport[3], set->crumble,
    };
    for (SDL_Surface* s : surfaces)
        if (s)
            SDL_FreeSurface(s);
    free(set);
}

// First usable set whose name begins with prefix (all of it); null when none.
static GfxSet* find_usable(const char* prefix)
{
    size_t len = strlen(prefix);
    for (DynNode* node = gfxset_list.head.next; node != &gfxset_list.tail; node = node->next) {
        GfxSet* set = (GfxSet*)node->item;
        if (set->usable && strncmp(set->name, prefix, len) == 0)
            return set;
    }
    return NULL;
}

GfxSet* gfxset_choose(const char* gfx_set)
{
    if (!gfx_set)
        gfx_set = "";
    GfxSet* set = find_usable(gfx_set);
    if (set)
        return set;
    printf("WARNING: unknown or unuseable gfx set '%s';\nsearching for a good one...\n", gfx_set);
    set = find_usable("");
    if (!set) {
        printf("ERROR: no good gfx set found...\n");
        exit(1);
    }
    printf("'%s' used instead\n", set->name);
    return set;
}
