// The command line of the game: --windowed, --fullscreen, --scale N, --version, --help.
#include "shell/options.h"

#include <stdlib.h>
#include <string.h>

// Turns the argument list into an Options value and an action that the program entry carries out.
// opt_parse reads from left to right and stops at the first help or version request or the first
// error, so nothing after that is looked at. A repeated option overwrites the earlier one. Parsing
// prints nothing: an error text goes into the caller's buffer.
const char opt_version[] = "1.0";

// A factor of 1 to OPT_SCALE_MAX written as plain digits, else 0.
static int read_scale(const char* text)
{
    // Two characters at most keep atoi far from overflow; "08" still passes as 8, while "10" fails
    // the range check below.
    if (!text || !text[0] || strlen(text) > 2)
        return 0;
    // atoi alone would accept "+4" or "4x", so each character must be a digit.
    for (const char* c = text; *c; c++)
        if (*c < '0' || *c > '9')
            return 0;
    int n = atoi(text);
    return n >= 1 && n <= OPT_SCALE_MAX ? n : 0;
}

OptAction opt_parse(int argc, const char* const* argv, Options* out, char* message, int size)
{
    out->fullscreen = -1;
    out->scale = 0;
    if (size > 0)
        message[0] = 0;
    bool scale_given = false;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (!strcmp(arg, "--help") || !strcmp(arg, "-h"))
            return OPT_HELP;
        if (!strcmp(arg, "--version"))
            return OPT_VERSION;
        if (!strcmp(arg, "--windowed")) {
            out->fullscreen = 0;
        } else if (!strcmp(arg, "--fullscreen")) {
            out->fullscreen = 1;
        } else if (!strcmp(arg, "--scale") || !strncmp(arg, "--scale=", 8)) {
            // For the bare "--scale", arg[7] is the string's terminator, so the next argument is
            // consumed as the value, or NULL stands for none. "--scale=" gives an empty text,
            // which read_scale turns down.
            const char* value = arg[7] == '=' ? arg + 8 : i + 1 < argc ? argv[++i] : NULL;
            out->scale = read_scale(value);
            if (!out->scale) {
                // A missing value needs its own message, because NULL must not reach %s.
                if (value)
                    snprintf(message, (size_t)size,
                             "pellix: --scale takes a whole number from 1 to %i, not '%s'",
                             OPT_SCALE_MAX, value);
                else
                    snprintf(message, (size_t)size,
                             "pellix: --scale takes a whole number from 1 to %i", OPT_SCALE_MAX);
                return OPT_ERROR;
            }
            scale_given = true;
        } else {
            snprintf(message, (size_t)size, "pellix: unknown option '%s'", arg);
            return OPT_ERROR;
        }
    }
    // A window's size asked for means a window, unless full screen is asked for too.
    if (scale_given && out->fullscreen < 0)
        out->fullscreen = 0;
    return OPT_RUN;
}

void opt_print_usage(FILE* f)
{
    fprintf(f,
            "Usage: pellix [OPTION]...\n"
            "A marble puzzle.\n"
            "\n"
            "  --windowed     play in a window this time\n"
            "  --fullscreen   play on the whole screen this time\n"
            "  --scale N      a window N times 640x480 (1 to %i; implies --windowed);\n"
            "                 by default the largest that fits the desktop\n"
            "  --version      print the version and exit\n"
            "  --help         print this help and exit\n"
            "\n"
            "The F key switches between window and full screen in a game, and so does\n"
            "Options > Graphics > Fullscreen; that choice is kept for the next start.\n",
            OPT_SCALE_MAX);
}
