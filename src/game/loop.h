// The loop of one game: input, time, the moving marble, the animations and the drawing of
// what moves, pass by pass, and the level changes between passes.
#pragma once

#include <SDL.h>

// Plays the game game_start set up until the player quits, the window is closed or the
// level set is finished; the profiles are saved on every way out. Called by the menu loop.
void game_run(void);

