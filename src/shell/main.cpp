// The game's executable: everything else lives in the core library.
#include <stdio.h>

#include "shell/app.h"

int main(int argc, char** argv)
{
    (void)argc;  // the game takes no command-line options
    (void)argv;
    // Progress and error lines keep their order when both streams go to one log.
    setvbuf(stdout, NULL, _IOLBF, 0);
    return app_run();
}
