// Program entry: start-up, the menu loop and shutdown, and the shell's globals.
#pragma once

extern char install_dir[260];  // folder of the executable; every data path starts here
extern int quit_requested;     // the window system asked the program to quit
extern int now_ticks;          // tick count of the current frame (ms)
extern int last_ticks;         // tick count of the previous frame (ms)

// The whole life of the process; returns the exit code. Called by main.
int app_run(void);
