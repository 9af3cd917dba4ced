// The benchmarks' start: the build folder's data, headless SDL, one player.
#include "bench.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "base/dynlist.h"
#include "core/globals.h"
#include "leveldata/catalogue.h"
#include "profiles/profile.h"
#include "shell/config.h"
#include "shell/resources.h"
#include "shell/video.h"

void bench_quietly(void (*fn)(void))
{
    fflush(stdout);
    int kept = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    fn();
    fflush(stdout);
    dup2(kept, 1);
    close(kept);
}

void bench_start(void)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    snprintf(install_dir, sizeof(install_dir), "%s", PELLIX_BUILD_DIR);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) < 0) {
        fprintf(stderr, "pellix-bench: %s\n", SDL_GetError());
        exit(1);
    }
    // The pointer would be drawn into the screen by SDL itself on the dummy driver.
    SDL_ShowCursor(SDL_DISABLE);
    cfg_defaults();
    Config.fullscreen = 0;
    Config.dim_effect = 0;
    Config.animations = 1;
    Config.sound_on = 0;
    sdl_setvideomode(512, 384, 16, 0);
    dl_init(&profiles, DL_AUTODELETE, prf_free);
    prf_create("Bench");
    bench_quietly([] {
        levelset_scan();
        res_load();
    });
}

int main(int argc, char** argv)
{
    // Headless unless told otherwise: the figures are the program's own work.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
