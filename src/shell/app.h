// Program entry: start-up, the menu loop and shutdown.
#pragma once

struct Options;

// The whole life of the process with the command line's options (null: none); returns
// the exit code. Called by main.
int app_run(const Options* options);
