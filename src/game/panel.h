// The info panel right of the board: its static contents in background, the time or
// moves line, the status line and the level grid under the pointer.
#pragma once

#include <SDL.h>

struct Font;

// Draws the figure preview, the player and score lines, the set name, the chapter labels
// and the level grid into background. Called by board_draw_background.
void panel_draw_static(void);

// Draws the time or moves left on the screen and queues the line. Called by the game loop
// and the solved sequence.
void panel_draw_time(void);

// The time or moves line as panel_draw_time writes it: the value's text, the font (null
// when there is nothing to draw) and the area the line covers. For the scene, which
// draws the line again only when it changes.
Font* panel_time_look(char* text, int size, SDL_Rect* r);

// The area status_text covers when panel_draw_status writes it. For the scene.
void panel_status_look(SDL_Rect* r);

// Restores the time or moves line from background and queues it. Called by the game loop.
void panel_erase_time(void);

// Restores the status line from background and queues it. Called by the game loop.
void panel_erase_status(void);

// Draws status_text on the screen; the area panel_erase_status queued covers it. Called by
// the game loop and the solved sequence.
void panel_draw_status(void);

// Sets status_text from the pointer position; returns 1 when an accessible level of the
// grid was tapped in this pass (jump_chapter and jump_level then name it). Called by the
// game loop.
int panel_hover(void);
