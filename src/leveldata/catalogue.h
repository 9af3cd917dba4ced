// Level-set catalogue: the level-set files of the levels folder, listed and loaded.
#pragma once

#include "base/dynlist.h"

extern char** levelset_names;     // file names of the levels folder, in listing order
extern int levelset_name_count;   // entries of levelset_names

// Lists the files of "<install_dir>/levels" into levelset_names; ends the program
// (exit code 1) when the folder is missing or holds no file. Called at start-up,
// before the audio device is opened.
void levelset_scan(void);

// Loads every listed file into levelset_list (placeholders for files that cannot be
// opened or whose info block is bad); ends the program (exit code 1) when no file had
// a good info block. Called by the shared-resource loading.
void levelset_load_all(void);

// Loads one file: prints name and "... ", then the parser's verdict, and appends the
// set or a placeholder named name to levelset_list. 1 when the info block was good.
// Used by levelset_load_all and the level checker.
int levelset_load_file(const char* path, const char* name);

// Frees levelset_names. Called at shutdown.
void levelset_free_names(void);
