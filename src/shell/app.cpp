// Program entry: the start-up sequence, the menu loop and the shutdown sequence.
#include "shell/app.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>

#include "audio/sound.h"
#include "base/dynlist.h"
#include "leveldata/catalogue.h"

#include "core/globals.h"
#include "game/loop.h"
#include "game/setup.h"
#include "graphics/fade.h"
#include "graphics/modal.h"
#include "menu/manager.h"
#include "menu/tree.h"
#include "platform/platform.h"
#include "profiles/best.h"
#include "profiles/profile.h"
#include "shell/config.h"
#include "shell/resources.h"
#include "shell/video.h"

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

// Without a display SDL 1.2 falls back to drawing into the text terminal (caca, aalib);
// unless a driver was asked for by name, no display means no game.
static int sdl_init_on_display(Uint32 flags)
{
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (driver && driver[0])
        return SDL_Init(flags);
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if ((!x11 || !x11[0]) && (!wayland || !wayland[0])) {
        SDL_SetError("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return -1;
    }
    if (SDL_Init(flags) < 0)
        return -1;
    char name[32];
    if (SDL_VideoDriverName(name, sizeof(name)) && (!strcmp(name, "caca") || !strcmp(name, "aalib"))) {
        SDL_Quit();
        SDL_SetError("no display (cannot open display '%s')", x11 && x11[0] ? x11 : wayland);
        return -1;
    }
    return 0;
}

// A SIGTERM or SIGINT before SDL has put its handlers in place would end the process
// on the spot, without shutdown and saves: such signals wait until SDL turns them into
// a quit event.
static void hold_quit_signals(int hold)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, NULL);
}

// No timer subsystem: the game only reads the tick count and waits, which SDL does without
// it, and SDL 1.2's timer subsystem runs a thread that wakes every millisecond, which
// costs about one per cent of a core while the game waits for the player.
static void start_sdl(void)
{
    if (sdl_init_on_display(SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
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

// The profiles file lives beside the configuration (the file-system root is not ours).
static void load_profiles(void)
{
    dl_init(&profiles, DL_AUTODELETE, prf_free);
    int len = snprintf(profiles_path, sizeof(profiles_path), "%s/pellix.prfs", config_dir);
    if (len < 0 || len >= (int)sizeof(profiles_path))
        profiles_path[0] = 0;  // a cut path would name another file: read and write none
    if (!prf_load())
        Config.profile_index = 0;
    // A replaced or hand-edited file may not have the profile the configuration names.
    if (Config.profile_index < 0 || Config.profile_index >= profiles.count)
        Config.profile_index = 0;
}

static void find_level_sets(void)
{
    levelset_scan();
    if (Config.levelset_index < 0 || Config.levelset_index >= levelset_name_count)
        Config.levelset_index = 0;
}

static void startup(void)
{
    hold_quit_signals(1);
    find_install_dir();                  // 1. the data folder
    srand(plat_ticks_ms());              // 3. seed for the effects' random numbers
    screen = NULL;                       // 4. no screen yet
    start_sdl();                         // 5, 6. SDL with timer, audio, video; Unicode keys
    hold_quit_signals(0);                // SDL's handlers queue a quit from here on
    set_caption();                       // 7. window caption
    sdl_setvideomode(512, 384, 16, 0);   // 8. a first window until the menu sets its mode
    sdl_print_caps();
    cfg_set_dir();                       // 9. configuration
    cfg_load();
    load_profiles();                     // 10. profiles
    find_level_sets();                   // 11. level-set files
    audio_open();                        // 12. sound, or a silent run
    res_load();                          // 13. shared resources, level sets, graphics sets
    menu_build();                        // 14. title screen and menus
    MM_Shw(1);
    modal_discard_input();               // 15. a quit asked for while loading is kept
    last_ticks = (int)SDL_GetTicks();    // 16. the first frame's reference
    keep_running = 1;
}

// "Start": a whole game, then the menu again. A set that is not played has shown the
// menu already.
static void play_game(void)
{
    if (!game_start())
        return;
    game_run();
    // Closing the window must not wait for a fade.
    if (!quit_requested && Config.dim_effect)
        sdl_fade_out();
    game_free();
    if (cursor_default)
        SDL_SetCursor(cursor_default);
    MM_Shw(1);
}

// Acts on an action code of the menu manager.
static void run_action(int code)
{
    switch (code) {
    case MM_QUIT:
        keep_running = 0;
        break;
    case MM_START:
        play_game();
        break;
    case MM_BEST:
        M_Rfr(menu_manager.current_menu);
        sdl_flush_rects();
        prf_show_best();
        break;
    default:
        break;
    }
}

// One event of the menu loop.
static void handle_event(const SDL_Event* event)
{
    if (event->type == SDL_QUIT)
        quit_requested = 1;
    if (event->type == SDL_KEYUP && event->key.keysym.sym == SDLK_ESCAPE)
        keep_running = 0;
    run_action(MM_Evt(event));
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
        last_ticks = now;
        if (delta == 0) {
            SDL_Delay(1);
            delta = 1;
        }
        M_Upd(menu_manager.current_menu, delta);
        // Only what changed is drawn and sent: the menu left alone costs nothing.
        M_Rfr(menu_manager.current_menu);
        sdl_flush_rects();
        SDL_Delay(5);
        if (!keep_running)
            break;
    }
}

static void shutdown(void)
{
    MM_Dst();                            // 1. menus, their images, fonts and click
    res_free();                          // 2. shared resources
    audio_close();                       // 3. after every chunk is freed
    cfg_save();                          // 4. the configuration
    levelset_free_names();               // 5.
    prf_save();                          // 6. the profiles
    prf_free_names();                    // 7. the menu's option list
    dl_clear(&profiles);                 // 8.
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
