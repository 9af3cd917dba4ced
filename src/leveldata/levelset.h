// Level sets: the records of one level-set file (chapters of levels of maps and figures).
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "base/dynlist.h"
#include "core/codes.h"

// Tile kinds of a map cell; what each does in play is the rule book's matter.
enum {
    TILE_EMPTY = 0,         // nothing drawn; passed like floor
    TILE_FLOOR = 1,
    TILE_ONEWAY_UP = 2,     // one-way passages, entered only in their direction
    TILE_ONEWAY_DOWN = 3,
    TILE_ONEWAY_LEFT = 4,
    TILE_ONEWAY_RIGHT = 5,
    TILE_ARROW_UP = 6,      // arrows turn a marble into their direction
    TILE_ARROW_DOWN = 7,
    TILE_ARROW_LEFT = 8,
    TILE_ARROW_RIGHT = 9,
    TILE_WALL = 10,
    TILE_TELEPORT_0 = 11,   // teleports send a marble to their twin
    TILE_TELEPORT_1 = 12,
    TILE_TELEPORT_2 = 13,
    TILE_TELEPORT_3 = 14,
    TILE_CRUMBLE = 15,      // breaks after 1 + tile_arg hits
};

enum {
    MAP_MAX_W = 13,  // map columns
    MAP_MAX_H = 14,  // map rows
    FIG_MAX = 10,    // figure columns and rows
};

// What a profile's progress record can hold of one set; larger sets are refused.
enum {
    SET_MAX_CHAPTERS = 10,
    SET_MAX_LEVELS = 100,  // levels of all chapters together
};

struct Cell {
    int32_t marble;    // -1 none, 0..9 the colour of the marble lying here
    int32_t tile;      // TILE_*
    int32_t tile_arg;  // wall look, or the further hits a crumbling wall takes
};

// A fixed-size record: the game copies a whole one as its working board.
struct Level {
    int32_t limit;                      // seconds or moves, by the set's limit_type
    int32_t map_w;                      // 4..13
    int32_t map_h;                      // 4..14
    int32_t fig_w;                      // 2..10
    int32_t fig_h;                      // 1..10
    int32_t figure[FIG_MAX][FIG_MAX];   // [x][y]: colour required there, or -1
    Cell map[MAP_MAX_W][MAP_MAX_H];     // [x][y]
};

struct Chapter {
    char name[64];     // shown in the chapter banner
    char author[32];
    char gfx_set[36];  // graphics set the chapter is drawn with (a name prefix)
    int open;          // nonzero: open from the start
    Level* levels;     // level_count levels
};

struct LevelSet {
    char name[64];      // the file name
    int chapter_count;
    int level_count;    // levels in every chapter
    Chapter* chapters;  // null: a set that cannot be played
    int valid;          // 1: the whole file was read without error
    int limit_type;     // LIMIT_TIME (seconds) or LIMIT_MOVES
};

extern DynList levelset_list;  // LevelSet records, one per catalogue name, same order

// Reads one level-set file from its start (the caller has set parse_line to 1) and
// appends the set to levelset_list. 0: the info block was bad, nothing was kept and
// the caller makes a placeholder; 1: a set was appended, with valid 1 when the whole
// file was read. The caller then names the set. Messages go to standard output.
// Called by the catalogue.
int levelset_parse(FILE* file);

// Destroy callback of levelset_list: frees the levels, the chapters and the record.
void levelset_free(void* set);

// One map character as a cell: ' ' floor, '0'..'9' a marble on floor, "UDLR" one-way
// passages, "udlr" arrows, 'a'..'c' walls, 'w'..'z' teleports, 'A'..'C' crumbling
// walls; anything else is empty. Shared with the tools and tests that write maps as text.
Cell levelset_map_cell(char c);
