// Shared resources of the game: images, fonts, cursors and sounds.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

struct Font;

extern SDL_Surface* img_board;   // the side panel's backdrop, drawn opaque
extern SDL_Surface* img_lights;  // level-grid lights
extern SDL_Surface* img_marbles; // a row of rolling frames per colour
extern SDL_Surface* img_figure;  // small marbles of the figure preview
extern SDL_Surface* img_frame;   // looping selection frame
extern SDL_Surface* img_sframe;  // frame shown right after a selection

extern Font* font_small;  // 8 pixels wide
extern Font* font_white;  // 10 pixels wide
extern Font* font_red;

extern SDL_Cursor* cursor_default;  // SDL's own, never released
extern SDL_Cursor* cursor_up;
extern SDL_Cursor* cursor_down;
extern SDL_Cursor* cursor_left;
extern SDL_Cursor* cursor_right;
extern SDL_Cursor* cursor_select;
extern SDL_Cursor* cursor_busy;

extern Mix_Chunk* snd_teleport;
extern Mix_Chunk* snd_select;
extern Mix_Chunk* snd_stop;
extern Mix_Chunk* snd_click;
extern Mix_Chunk* snd_explode;
extern Mix_Chunk* snd_alarm;
extern Mix_Chunk* snd_arrow;
extern Mix_Chunk* snd_score;

// Loads everything above, all level sets and graphics sets, and sets the game values.
void res_load(void);

// Releases everything res_load made.
void res_free(void);
