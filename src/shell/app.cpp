// Program entry: the start-up sequence, the menu loop and the shutdown sequence.
#include "shell/app.h"

#include <stdio.h>
#include <stdlib.h>

#include <SDL.h>

#include "platform/platform.h"
#include "shell/config.h"
#include "shell/video.h"

char install_dir[260];   // data folder: the executable's folder
int quit_requested = 0;  // set once an SDL_QUIT arrived
int now_ticks = 0;       // ticks of this frame
int last_ticks = 0;      // ticks of the previous frame

static int keep_running = 0;  // the menu loop goes on while this is set

static const char* const version_text = "1.0";

static void find_install_dir(void)
{
    if (plat_exe_dir(install_dir, sizeof(install_dir)) != 0) {
        fprintf(stderr, "ERR: cannot find the folder of the executable (or its path is longer "
                        "than %i characters)\n",
                (int)sizeof(install_dir) - 1);
        exit(1);
    }
}

static void start_sdl(void)
{
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "ERR: sdl_init: %s", SDL_GetError());
        exit(1);
    }
    SDL_EnableUNICODE(1);
    atexit(SDL_Quit);
}

static void set_caption(void)
{
    char caption[64];
    snprintf(caption, sizeof(caption), "Pellix %s", version_text);
    SDL_WM_SetCaption(caption, NULL);
}

static void startup(void)
{
    find_install_dir();                  // 1. the data folder
    srand(plat_ticks_ms());              // 3. seed for the effects' random numbers
    screen = NULL;                       // 4. no screen yet
    start_sdl();                         // 5, 6. SDL with timer, audio, video; Unicode keys
    set_caption();                       // 7. window caption
    sdl_setvideomode(512, 384, 16, 0);   // 8. a first window until the menu sets its mode
    sdl_print_caps();
    cfg_set_dir();                       // 9. configuration
    cfg_load();
    last_ticks = (int)SDL_GetTicks();    // 16. the first frame's reference
    keep_running = 1;
}

// One event of the menu loop.
static void handle_event(const SDL_Event* event)
{
    if (event->type == SDL_QUIT)
        quit_requested = 1;
    if (event->type == SDL_KEYUP && event->key.keysym.sym == SDLK_ESCAPE)
        keep_running = 0;
}

static void menu_loop(void)
{
    for (;;) {
        if (quit_requested)
            break;
        SDL_Event event;
        if (SDL_PollEvent(&event))
            handle_event(&event);
        // Every frame advances by at least one millisecond.
        int now = (int)SDL_GetTicks();
        int delta = now - last_ticks;
        now_ticks = last_ticks = now;
        if (delta == 0) {
            SDL_Delay(1);
            delta = 1;
        }
        (void)delta;  // the menu's highlight fades will advance by it
        sdl_flush_rects();
        SDL_Delay(5);
        if (!keep_running)
            break;
    }
}

static void shutdown(void)
{
    cfg_save();                          // 4. the configuration
    if (screen) {                        // 9. the screen surface
        SDL_FreeSurface(screen);
        screen = NULL;
    }
    printf("Bye, bye!\n");               // 10.
}

int app_run(void)
{
    startup();
    menu_loop();
    shutdown();
    return 0;
}
