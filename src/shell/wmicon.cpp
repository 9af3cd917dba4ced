// The modern icon property, written through SDL's window-manager information.
#include "shell/wmicon.h"

#include <stdlib.h>

#include <SDL_syswm.h>

enum { ICON_MAX_SIDE = 256 };  // larger icons are left to SDL's own hint

int wmicon_pixels(SDL_Surface* icon, unsigned long* out, int size)
{
    if (!icon || icon->w <= 0 || icon->h <= 0 || icon->w > ICON_MAX_SIDE ||
        icon->h > ICON_MAX_SIDE || size < 2 + icon->w * icon->h)
        return 0;
    bool keyed = (icon->flags & SDL_SRCCOLORKEY) != 0;
    Uint32 key = icon->format->colorkey;
    int bpp = icon->format->BytesPerPixel;
    if (SDL_MUSTLOCK(icon) && SDL_LockSurface(icon) < 0)
        return 0;
    int n = 0;
    out[n++] = (unsigned long)icon->w;
    out[n++] = (unsigned long)icon->h;
    for (int y = 0; y < icon->h; y++) {
        const Uint8* row = (const Uint8*)icon->pixels + y * icon->pitch;
        for (int x = 0; x < icon->w; x++) {
            const Uint8* p = row + x * bpp;
            Uint32 v = bpp == 1   ? *p
                       : bpp == 2 ? *(const Uint16*)p
                       : bpp == 3 ? (Uint32)(p[0] | p[1] << 8 | p[2] << 16)
                                  : *(const Uint32*)p;
            Uint8 r, g, b;
            SDL_GetRGB(v, icon->format, &r, &g, &b);
            unsigned long alpha = keyed && v == key ? 0 : 0xFF;
            out[n++] = alpha << 24 | (unsigned long)r << 16 | (unsigned long)g << 8 | b;
        }
    }
    if (SDL_MUSTLOCK(icon))
        SDL_UnlockSurface(icon);
    return n;
}

// A refused request must not end the game, as Xlib's own handler would.
static int ignore_x_error(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

int wmicon_set(SDL_Surface* icon)
{
    if (!icon)
        return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // SDL 1.2 names the managed window; the compatibility library leaves it 0 and
    // writes the property itself through SDL 2.
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display ||
        !info.info.x11.wmwindow)
        return 0;
    int size = 2 + icon->w * icon->h;
    // Format 32 properties are arrays of long, whatever the size of long.
    unsigned long* values = (unsigned long*)malloc(sizeof(unsigned long) * (size_t)size);
    if (!values)
        return 0;
    int n = wmicon_pixels(icon, values, size);
    if (n > 0) {
        Display* display = info.info.x11.display;
        if (info.info.x11.lock_func)
            info.info.x11.lock_func();
        Atom property = XInternAtom(display, "_NET_WM_ICON", False);
        XSync(display, False);
        int (*old_handler)(Display*, XErrorEvent*) = XSetErrorHandler(ignore_x_error);
        XChangeProperty(display, info.info.x11.wmwindow, property, XA_CARDINAL, 32,
                        PropModeReplace, (const unsigned char*)values, n);
        XSync(display, False);
        XSetErrorHandler(old_handler);
        if (info.info.x11.unlock_func)
            info.info.x11.unlock_func();
    }
    free(values);
    return n > 0;
}
