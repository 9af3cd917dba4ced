// The test-side copy of the display.
#include "support/display.h"

#include <cstring>
#include <vector>

#include <SDL.h>

#include "core/globals.h"
#include "shell/video.h"

namespace display {
namespace {

// Keeps a copy of the screen that changes through take(), so that comparing the two shows pixels
// that were drawn but not sent. watch() resets the copy, fills it from the current screen and
// installs on_flush(), which counts each flush and passes its rectangles to take(). The count and
// the copy are process-wide, so a second watch() restarts both. screen_hash() reads the screen
// directly and works without a watch.
bool watching = false;
int copy_w = 0, copy_h = 0, copy_bpp = 0;
std::vector<Uint8> copy;  // rows of copy_w pixels, no padding
int send_count = 0;

void on_flush(const SDL_Rect* rects, int count)
{
    send_count++;
    for (int i = 0; i < count; i++)
        take(rects[i].x, rects[i].y, rects[i].w, rects[i].h);
}

// A new mode: the display starts black.
void fit_screen()
{
    // An unchanged mode keeps the copy, which holds what earlier flushes sent.
    if (screen->w == copy_w && screen->h == copy_h && screen->format->BytesPerPixel == copy_bpp)
        return;
    copy_w = screen->w;
    copy_h = screen->h;
    copy_bpp = screen->format->BytesPerPixel;
    copy.assign((size_t)copy_w * copy_h * copy_bpp, 0);
}

}  // namespace

void watch()
{
    // Must come before the take() below, which returns at once while this is false.
    watching = true;
    send_count = 0;
    // Zero sizes make fit_screen() start again from black even if the mode is the same as in an
    // earlier watch.
    copy_w = copy_h = 0;
    if (screen) {
        fit_screen();
        take(0, 0, 0, 0);
    }
    sdl_set_flush_observer(on_flush);
}

void unwatch()
{
    watching = false;
    sdl_set_flush_observer(nullptr);
}

void take(int x, int y, int w, int h)
{
    if (!watching || !screen)
        return;
    fit_screen();
    if (x == 0 && y == 0 && w == 0 && h == 0) {
        w = copy_w;
        h = copy_h;
    }
    // A rectangle that reaches outside is dropped whole, not clipped: at width 160, x 150 with w
    // 20 copies nothing.
    if (x < 0 || y < 0 || x + w > copy_w || y + h > copy_h)
        return;
    SDL_LockSurface(screen);
    for (int row = y; row < y + h; row++) {
        // Screen rows lie pitch bytes apart but the copy's rows are packed, so each row needs its
        // own offsets.
        const Uint8* src = (const Uint8*)screen->pixels + row * screen->pitch + x * copy_bpp;
        std::copy(src, src + w * copy_bpp, &copy[((size_t)row * copy_w + x) * copy_bpp]);
    }
    SDL_UnlockSurface(screen);
}

int sends()
{
    int n = send_count;
    send_count = 0;
    return n;
}

std::string differs_from_screen()
{
    if (!screen)
        return "no screen";
    if (screen->w != copy_w || screen->h != copy_h)
        return "the display has another size";
    std::string where;
    SDL_LockSurface(screen);
    for (int row = 0; row < copy_h && where.empty(); row++) {
        const Uint8* src = (const Uint8*)screen->pixels + row * screen->pitch;
        const Uint8* dst = &copy[(size_t)row * copy_w * copy_bpp];
        if (memcmp(src, dst, (size_t)copy_w * copy_bpp) == 0)
            continue;
        for (int i = 0; i < copy_w * copy_bpp; i++) {
            // The byte index becomes a pixel column: with 2 bytes a pixel, byte 7 belongs to pixel
            // 3.
            if (src[i] != dst[i]) {
                where = "pixel (" + std::to_string(i / copy_bpp) + ", " + std::to_string(row) +
                        ") was drawn but not sent";
                break;
            }
        }
    }
    SDL_UnlockSurface(screen);
    return where;
}

uint64_t screen_hash()
{
    if (!screen)
        return 0;
    uint64_t h = 1469598103934665603ull;
    SDL_LockSurface(screen);
    // Leaves out the padding up to pitch, whose bytes are not pixels.
    int bytes = screen->w * screen->format->BytesPerPixel;
    for (int row = 0; row < screen->h; row++) {
        const Uint8* p = (const Uint8*)screen->pixels + row * screen->pitch;
        int i = 0;
        for (; i + 8 <= bytes; i += 8) {
            uint64_t word;
            memcpy(&word, p + i, 8);
            h = (h ^ word) * 1099511628211ull;
            // Multiplication carries changes only upwards; the shift brings high bits back down.
            h ^= h >> 29;
        }
        for (; i < bytes; i++)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    SDL_UnlockSurface(screen);
    return h;
}

}  // namespace display
