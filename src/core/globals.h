// Program-wide values that every layer reads: the data folder, the quit request, the
// frame clock and the screen surface. This module sits at the ground: it includes nothing
// of the game, so the toolkit, the data modules and the game can all use it.
#pragma once

struct SDL_Surface;

extern char install_dir[260];  // folder of the executable; every data path starts here
extern int quit_requested;     // the window system asked the program to quit
extern int last_ticks;         // tick count of the previous frame (ms)
extern SDL_Surface* screen;    // the video surface of the last mode change; null before
