// Level-set catalogue: finds the level-set files and loads each into levelset_list.
#include "leveldata/catalogue.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/dirreader.h"
#include "base/text.h"
#include "base/token.h"
#include "core/globals.h"
#include "leveldata/levelset.h"
#include "platform/platform.h"

// Loading takes two steps: levelset_scan stores the file names found in the levels folder, then
// levelset_load_all walks them in that order and parses each file into levelset_list. A file that
// cannot be opened or parsed leaves a placeholder entry carrying just its name. The program ends
// when the folder cannot be opened, holds no files, or yields no valid set.
char** levelset_names = NULL;  // own copies of the file names
int levelset_name_count = 0;   // entries of levelset_names
void levelset_free_names(void)
{
    text_list_free(&levelset_names, &levelset_name_count);
}

// 1 when the entry of folder is not a folder, so it counts as a level-set file.
static int is_file_entry(const char* folder, const char* name)
{
    char path[PLAT_PATH_MAX];
    snprintf(path, sizeof(path), "%s/%s", folder, name);
    return !plat_is_dir(path);
}

void levelset_scan(void)
{
    // The filling loop below appends at levelset_name_count, so a repeated scan has to start from
    // an empty list.
    levelset_free_names();
    char folder[300];  // install_dir + "/levels"
    snprintf(folder, sizeof(folder), "%s/levels", install_dir);
    DirReader* reader = dir_open(folder);
    if (!reader) {
        fprintf(stderr, "ERROR: can't find directory '%s'\n", folder);
        exit(1);
    }
    printf("searching for level sets...\n");
    int count = 0;
    while (const char* name = dir_next(reader)) {
        if (!is_file_entry(folder, name))
            continue;
        printf("'%s'\n", name);
        count++;
    }
    if (count == 0) {
        fprintf(stderr, "ERROR: '%s' seems to be empty\n", folder);
        dir_close(reader);
        exit(1);
    }
    printf("...total of %i\n", count);
    dir_rewind(reader);
    levelset_names = (char**)calloc((size_t)count, sizeof(char*));
    // The folder may change between the two passes: extra files are ignored because the array has
    // count slots, and with fewer files the break leaves levelset_name_count at the number really
    // stored.
    while (levelset_name_count < count) {
        const char* name = dir_next(reader);
        if (!name)
            break;
        if (is_file_entry(folder, name))
            levelset_names[levelset_name_count++] = strdup(name);
    }
    dir_close(reader);
}

static void append_placeholder(const char* name)
{
    // Zeroed memory leaves every field except the name at zero.
    LevelSet* set = (LevelSet*)calloc(1, sizeof(LevelSet));
    text_copy(set->name, sizeof(set->name), name);
    dl_insert(&levelset_list, levelset_list.count, set);
}

int levelset_load_file(const char* path, const char* name)
{
    printf("%s... ", name);
    FILE* file = plat_open_regular(path);
    if (!file) {
        append_placeholder(name);
        printf("WARNING: levelset not found...\n");
        return 0;
    }
    // This global carries over from the previous file, so it is reset before each parse.
    parse_line = 1;
    int good = levelset_parse(file);
    if (good) {
        // On success the parser's new set is expected at the end of the list, just before the tail
        // node, so nothing may be inserted in between.
        LevelSet* set = (LevelSet*)levelset_list.tail.prev->item;
        text_copy(set->name, sizeof(set->name), name);
    } else {
        append_placeholder(name);
    }
    fclose(file);
    return good;
}

static void no_valid_set(void)
{
    printf("ERROR: no valid level set found; need at least one level set...\n");
    exit(1);
}

void levelset_load_all(void)
{
    dl_clear(&levelset_list);
    dl_init(&levelset_list, DL_AUTODELETE, levelset_free);
    printf("loading levelsets...\n");
    if (levelset_name_count < 1)
        no_valid_set();
    // One good file is enough: with three files of which two fail, the list gets two placeholders
    // and the program goes on; if all three fail, it ends.
    int found = 0;
    for (int i = 0; i < levelset_name_count; i++) {
        char path[PLAT_PATH_MAX];
        snprintf(path, sizeof(path), "%s/levels/%s", install_dir, levelset_names[i]);
        if (levelset_load_file(path, levelset_names[i]))
            found = 1;
    }
    if (!found)
        no_valid_set();
}
