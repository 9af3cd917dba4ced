// Board drawing: map cells into the background picture, the selected marble and its
// selection frame on the screen, the animated tiles, and the burst of a breaking wall.
#pragma once

#include <SDL.h>

// Draws map cell (x, y) of the working level into background (not on the screen).
// Called by level set-up for every cell and by the marble code whenever a cell changes.
void board_draw_cell(int x, int y);

// Draws every cell, then every marble lying on the map, into background, column by column.
// Called by board_draw_background.
void board_draw_map(void);

// Composes the whole of background for a new level: backdrop, panel picture, map and the
// panel's static contents. Called by level set-up.
void board_draw_background(void);

// Restores the screen under the selected marble and queues it. Called by the game loop.
void board_erase_marble(void);

// Draws the selected marble at its pixel position in its rolling frame and queues it.
// Called by the game loop.
void board_draw_marble(void);

// Puts the selected marble back into the map at the cell of its pixel position and draws
// it there, in background and on the screen. Called on deselection, on selecting another
// marble and by the solved sequence.
void board_put_marble(void);

// Restores the screen under the selection frame from background and queues it.
void board_erase_frame(void);

// Draws the selection frame around the selected marble (the one-shot animation until it
// has finished, the looping one after it) and queues it. Called by the game loop.
void board_draw_frame(void);

// Draws every animated tile in its current frame, with a marble lying on it blinking, and
// queues one cell each. Nothing while animations are off. Called by the game loop and the
// solved sequence.
void board_draw_anim_tiles(void);

// Draws animated tile i of anim_tiles as board_draw_anim_tiles does and queues its cell.
// Called by the scene, which draws only the tiles that need it.
void board_draw_anim_tile(int i);

// What the moving pictures show now, for the scene to compare from pass to pass: animated
// tile i's frame and the marble drawn over it (-1: none); the selected marble's square
// and rolling column; the selection frame's square, picture (0 one-shot, 1 looping) and
// frame.
void board_anim_tile_look(int i, int* frame, int* marble);
void board_marble_look(SDL_Rect* r, int* column);
void board_frame_look(SDL_Rect* r, int* image, int* frame);

// Bursts the crumbling wall whose cell has its top-left pixel at (x, y) into 64 fragments
// flying on in the marble's direction dir. Nothing while animations are off.
void explode_crumble(int x, int y, int dir);
