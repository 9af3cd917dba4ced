// Program entry: start-up, the menu loop and shutdown.
#pragma once

// The whole life of the process; returns the exit code. Called by main.
int app_run(void);
