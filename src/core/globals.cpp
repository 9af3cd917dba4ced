// Program-wide values: defined here so that no module has to reach up to the shell.
#include "core/globals.h"

#include <stddef.h>

char install_dir[260];         // data folder: the executable's folder
int quit_requested = 0;        // set once an SDL_QUIT arrived
int last_ticks = 0;            // ticks of the previous frame
SDL_Surface* screen = NULL;    // set by every mode change
