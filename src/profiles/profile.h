// The profile store: players, their per-level-set records, and the profiles file.
#pragma once

#include <stdint.h>

#include "base/dynlist.h"

enum {
    PRF_NAME_SIZE = 12,      // a profile name: 11 characters and the terminator
    PRF_SET_NAME_SIZE = 32,  // a level-set name in a record: 31 characters
    PRF_MAX_CHAPTERS = 10,   // chapters a record can hold
    PRF_MAX_LEVELS = 100,    // levels a record can hold
    PRF_LIST_NAME_SIZE = 13, // one entry of profile_names
};

// One profile's progress in one level set (the rules that change it are progress.h).
struct SetInfo {
    char set_name[PRF_SET_NAME_SIZE];
    int32_t total_levels;        // chapter_count x levels_per_chapter
    int32_t levels_per_chapter;
    int32_t chapter_count;
    unsigned char chapter_open[PRF_MAX_CHAPTERS];  // nonzero: open
    unsigned char solved_flags[PRF_MAX_LEVELS];    // chapter-major; nonzero: solved
};

// One player.
struct Profile {
    char name[PRF_NAME_SIZE];
    int32_t levels_solved;  // first solutions of any level set
    int32_t total_score;    // sum of their scores
    float limit_average;    // mean limit ratio (0..1000) of those first solutions
    DynList sets;           // of SetInfo, flags DL_AUTODELETE + DL_NOCALLBACK
};

extern DynList profiles;             // of Profile, in file order; destroyed through prf_free
extern char** profile_names;         // copies of the names in list order (menu option list)
extern int profile_name_count;       // entries in profile_names
extern char profiles_path[256];      // the profiles file; set once by the program entry

// Fills profiles from profiles_path; 1 when the file was read, 0 when the default
// profile "Vandrel" was made instead. Always rebuilds profile_names. Called at start-up.
int prf_load(void);

// Writes the whole store to profiles_path through a temporary file; a failure keeps
// the old file. Called at shutdown and at the end of every game.
void prf_save(void);

// Appends a fresh profile unless one has exactly this name. Does not rebuild
// profile_names. Called by prf_load and the "Create Profile" menu action.
void prf_create(const char* name);

// Drops the profile's level-set records and zeroes its counters; the name stays.
void prf_clear(Profile* profile);

// Removes the profile at index unless it is the last one (then warns); 1 when removed.
// Does not rebuild profile_names.
int prf_delete(int index);

// Destroy callback of profiles: releases the records, then the profile.
void prf_free(void* profile);

// Rebuilds profile_names and profile_name_count from profiles.
void prf_update_names(void);

// Releases profile_names. Called at shutdown before the profiles are deleted.
void prf_free_names(void);
