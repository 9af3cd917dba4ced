// The command line: a window or full screen and the window's factor for this run only.
#pragma once

#include <stdio.h>

enum {
    OPT_SCALE_MAX = 8,  // the largest window factor asked for on the command line
};

// What the command line asked for. The stored configuration is not changed by it.
struct Options {
    int fullscreen;  // -1: as stored, 0: a window, 1: full screen
    int scale;       // the window's factor, 0: the largest that fits the desktop
};

// What the program does after reading its command line.
enum OptAction {
    OPT_RUN,      // start the game with these options
    OPT_HELP,     // print the usage on standard output, exit 0
    OPT_VERSION,  // print the version line on standard output, exit 0
    OPT_ERROR,    // the message on standard error, the usage hint, exit 2
};

extern const char opt_version[];  // "1.0": the caption and --version

// Reads argv[1..argc-1]. On OPT_ERROR, message holds one line without a line end.
OptAction opt_parse(int argc, const char* const* argv, Options* out, char* message, int size);

// The short usage text of --help.
void opt_print_usage(FILE* f);
