// The game's executable: everything else lives in the core library.
#include <stdio.h>

#include "shell/app.h"
#include "shell/options.h"

int main(int argc, char** argv)
{
    Options options;
    char message[256];
    switch (opt_parse(argc, argv, &options, message, (int)sizeof(message))) {
    case OPT_HELP:
        opt_print_usage(stdout);
        return 0;
    case OPT_VERSION:
        printf("Pellix %s\n", opt_version);
        return 0;
    case OPT_ERROR:
        fprintf(stderr, "%s\nTry 'pellix --help' for the options.\n", message);
        return 2;
    case OPT_RUN:
        break;
    }
    // Progress and error lines keep their order when both streams go to one log.
    setvbuf(stdout, NULL, _IOLBF, 0);
    return app_run(&options);
}
