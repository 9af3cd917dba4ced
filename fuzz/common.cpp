// Shared helpers of the fuzz targets.
#include "common.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <SDL.h>

#include "core/globals.h"

// Small helpers that let a fuzz target feed bytes to loaders that take file paths, and run drawing
// code without a display. The scratch folder and SDL are set up on first use and then kept for the
// whole process, so calling them for every input is cheap. Set-up that cannot succeed aborts,
// while file reads and writes report failure through their result.
void fuzz_quiet(void)
{
    if (!getenv("PELLIX_FUZZ_VERBOSE"))
        freopen("/dev/null", "w", stdout);
}

const std::string& fuzz_scratch(void)
{
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/pellix-fuzz-XXXXXX";
        if (!mkdtemp(tmpl))
            abort();
        dir = tmpl;
    }
    return dir;
}

bool fuzz_write(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data, 1, size, f) == size;
    // fclose comes first so the file is closed even after a short write. Its result counts too, as
    // buffered bytes may fail only when flushed.
    return fclose(f) == 0 && ok;
}

std::string fuzz_read(const std::string& path)
{
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

void fuzz_start_sdl(void)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Set before SDL_Init, which picks its drivers from the environment; the 1 overrides a value
    // already there.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) < 0)
        abort();
    if (!SDL_SetVideoMode(640, 480, 16, 0))
        abort();
    screen = SDL_GetVideoSurface();
}

const char* fuzz_data_dir(void)
{
    const char* dir = getenv("PELLIX_FUZZ_DATA");
    if (!dir || !dir[0]) {
        fprintf(stderr, "PELLIX_FUZZ_DATA must name a built data folder (with gfx/)\n");
        abort();
    }
    return dir;
}

void fuzz_fail(const char* what, const char* file, int line)
{
    fprintf(stderr, "FUZZ CHECK FAILED: %s at %s:%i\n", what, file, line);
    abort();
}
