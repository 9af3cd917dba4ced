// The start of a game and the set-up of each level: the level set and the player, the game
// screen, the working copy of the level, its graphics set, its picture and its fresh state.
#pragma once

// Starts a game with the configuration's level set and profile: checks the set (asking
// about one with errors), switches to the game screen and sets up the first level of the
// first chapter. 1: the game loop must run; 0: the set is not played and the menu is shown
// again. Called by the menu loop for "Start".
int game_start(void);

// Sets up level l of chapter c: the banner on a new chapter, a fresh working copy, its
// graphics set and board origin, the picture on screen, the allowance and the per-level
// state. Called by game_start and by the game loop for every level change.
void game_level_init(int c, int l);

// Lists the arrows, one-way passages and teleports of the working level in anim_tiles,
// column by column. Called by level set-up.
void game_collect_anim_tiles(void);

// The pixel of map cell (0, 0) that centres a map of map_w x map_h cells in the board area.
void game_board_origin(int map_w, int map_h, int* x, int* y);

// Frees what a game owns: the background picture, the working copy of the level and its
// animated tiles. Called by the menu loop when a game is over.
void game_free(void);
