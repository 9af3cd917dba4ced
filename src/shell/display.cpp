// The display under the game's picture: whole-factor scaling of the changed rectangles,
// the picture centred on a full screen at the desktop's size, the pointer mapped back.
#include "shell/display.h"

#include <string.h>

enum {
    PICTURE_W = 640,  // the game's picture: the window's factor is the one that fits it
    PICTURE_H = 480,
    RECT_BATCH = 64,  // display rectangles handed to SDL in one call
};

static SDL_Surface* video = NULL;   // the surface SDL shows; the picture itself at 1:1
static SDL_Surface* shadow = NULL;  // the picture the game draws into when scaled, else null
static DispGeometry geo = {1, 0, 0, 0, 0};  // where the picture sits on the display
static int picture_w = 0;           // size of the picture of the current mode
static int picture_h = 0;
static int wanted_scale = 0;        // the window's factor from the command line; 0: fitting
static int desk_w = 0;              // the desktop's size before the first mode; 0: unknown
static int desk_h = 0;
static int desk_bpp = 0;            // the desktop's bits per pixel; 0: unknown
static bool desk_known = false;     // the desktop was read (or set by a test)

void disp_set_scale(int scale)
{
    wanted_scale = scale < 0 ? 0 : scale > DISP_MAX_SCALE ? DISP_MAX_SCALE : scale;
}

void disp_set_desktop(int w, int h)
{
    desk_w = w > 0 ? w : 0;
    desk_h = h > 0 ? h : 0;
    desk_bpp = 0;
    desk_known = true;
}

// Once a mode is set, SDL reports that mode instead of the desktop.
static void read_desktop(void)
{
    if (desk_known)
        return;
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (info)
        disp_set_desktop(info->current_w, info->current_h);
    else
        disp_set_desktop(0, 0);
    if (info && info->vfmt)
        desk_bpp = info->vfmt->BitsPerPixel;
}

int disp_fit_scale(int w, int h, int dw, int dh, bool roomy)
{
    if (w <= 0 || h <= 0)
        return 1;
    // Room for the panels and the window's frame on a desktop.
    long long room_w = roomy ? dw - dw / 10 : dw;
    long long room_h = roomy ? dh - dh / 10 : dh;
    int scale = 1;
    while (scale < DISP_MAX_SCALE && (long long)w * (scale + 1) <= room_w &&
           (long long)h * (scale + 1) <= room_h)
        scale++;
    return scale;
}

DispGeometry disp_geometry(int w, int h, bool fullscreen)
{
    read_desktop();
    DispGeometry g = {1, 0, 0, w, h};
    if (fullscreen) {
        // A desktop smaller than the picture needs a mode of the picture's size.
        if (desk_w >= w && desk_h >= h && w > 0 && h > 0) {
            g.scale = disp_fit_scale(w, h, desk_w, desk_h, false);
            if (wanted_scale > 0 && wanted_scale < g.scale)
                g.scale = wanted_scale;
            g.out_w = desk_w;
            g.out_h = desk_h;
            g.off_x = (desk_w - w * g.scale) / 2;
            g.off_y = (desk_h - h * g.scale) / 2;
        }
        return g;
    }
    // One factor for every picture of the run, so the window keeps its size.
    if (wanted_scale > 0)
        g.scale = wanted_scale;
    else if (desk_w > 0 && desk_h > 0)
        g.scale = disp_fit_scale(PICTURE_W, PICTURE_H, desk_w, desk_h, true);
    g.out_w = w * g.scale;
    g.out_h = h * g.scale;
    return g;
}

SDL_Surface* disp_set_mode(int w, int h, bool fullscreen)
{
    read_desktop();
    if (shadow) {
        SDL_FreeSurface(shadow);
        shadow = NULL;
    }
    DispGeometry g = disp_geometry(w, h, fullscreen);
    Uint32 flags = fullscreen ? SDL_FULLSCREEN : 0;
    // The picture is always 16 bits: every drawing and every pixel test reads it so,
    // whatever depth the display prefers. Shown as it is, the video surface is the
    // picture; scaled, the display surface takes the desktop's own depth where we can
    // write it, so SDL needs no second copy to convert it.
    bool direct = g.scale == 1 && g.off_x == 0 && g.off_y == 0 && g.out_w == w && g.out_h == h;
    int bpp = !direct && desk_bpp == 32 ? 32 : 16;
    video = SDL_SetVideoMode(g.out_w, g.out_h, bpp, flags);
    if (!video)
        return NULL;
    picture_w = w;
    picture_h = h;
    geo = g;
    geo.out_w = video->w;
    geo.out_h = video->h;
    if (direct && video->w == w && video->h == h && video->format->BitsPerPixel == 16)
        return video;
    shadow = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
    if (!shadow) {
        SDL_SetError("no memory for a %ix%i picture", w, h);
        return NULL;
    }
    // The borders stay black for the whole mode.
    SDL_FillRect(video, NULL, 0);
    SDL_UpdateRect(video, 0, 0, 0, 0);
    return shadow;
}

DispGeometry disp_current(void)
{
    return geo;
}

// Clips r to the picture and to what fits on dst at that scale and offset.
static bool clip_source(SDL_Surface* picture, SDL_Rect* r, SDL_Surface* dst, int scale,
                        int off_x, int off_y, int out[4])
{
    long long x0 = r->x < 0 ? 0 : r->x;
    long long y0 = r->y < 0 ? 0 : r->y;
    long long x1 = (long long)r->x + r->w;
    long long y1 = (long long)r->y + r->h;
    if (x1 > picture->w)
        x1 = picture->w;
    if (y1 > picture->h)
        y1 = picture->h;
    // Display columns and rows below 0 or past dst's edge are not drawn.
    while (x0 < x1 && off_x + x0 * scale < 0)
        x0++;
    while (y0 < y1 && off_y + y0 * scale < 0)
        y0++;
    while (x1 > x0 && off_x + x1 * scale > dst->w)
        x1--;
    while (y1 > y0 && off_y + y1 * scale > dst->h)
        y1--;
    if (x1 <= x0 || y1 <= y0)
        return false;
    out[0] = (int)x0;
    out[1] = (int)y0;
    out[2] = (int)(x1 - x0);
    out[3] = (int)(y1 - y0);
    return true;
}

// A 16-bit pixel of one format in another, one table per channel: SDL's own mapping of
// each channel, OR-ed as SDL_MapRGB does, at three lookups a pixel.
struct Converter {
    Uint32 r[256], g[256], b[256];
    Uint32 rmask, gmask, bmask;
    Uint8 rshift, gshift, bshift;
};

static void fill_channel(Uint32* table, Uint32 mask, Uint8 shift, const SDL_PixelFormat* from,
                         const SDL_PixelFormat* to, int channel)
{
    Uint32 top = (mask >> shift) & 0xFF;
    for (Uint32 i = 0; i <= top; i++) {
        Uint8 c[3];
        SDL_GetRGB(i << shift, const_cast<SDL_PixelFormat*>(from), &c[0], &c[1], &c[2]);
        Uint8 rgb[3] = {0, 0, 0};
        rgb[channel] = c[channel];
        table[i] = SDL_MapRGB(const_cast<SDL_PixelFormat*>(to), rgb[0], rgb[1], rgb[2]);
    }
}

static void converter_init(Converter* cv, const SDL_PixelFormat* from, const SDL_PixelFormat* to)
{
    cv->rmask = from->Rmask;
    cv->gmask = from->Gmask;
    cv->bmask = from->Bmask;
    cv->rshift = from->Rshift;
    cv->gshift = from->Gshift;
    cv->bshift = from->Bshift;
    fill_channel(cv->r, from->Rmask, from->Rshift, from, to, 0);
    fill_channel(cv->g, from->Gmask, from->Gshift, from, to, 1);
    fill_channel(cv->b, from->Bmask, from->Bshift, from, to, 2);
}

static inline Uint32 convert(const Converter* cv, Uint32 v)
{
    return cv->r[((v & cv->rmask) >> cv->rshift) & 0xFF] |
           cv->g[((v & cv->gmask) >> cv->gshift) & 0xFF] |
           cv->b[((v & cv->bmask) >> cv->bshift) & 0xFF];
}

SDL_Rect disp_scale_rect(SDL_Surface* picture, SDL_Rect r, SDL_Surface* dst, int scale,
                         int off_x, int off_y)
{
    SDL_Rect none = {0, 0, 0, 0};
    int c[4];
    int bpp = dst ? dst->format->BytesPerPixel : 0;
    if (!picture || !dst || scale < 1 || picture->format->BytesPerPixel != 2 ||
        (bpp != 2 && bpp != 4) || !clip_source(picture, &r, dst, scale, off_x, off_y, c))
        return none;
    const SDL_PixelFormat* pf = picture->format;
    const SDL_PixelFormat* df = dst->format;
    bool same = bpp == 2 && pf->Rmask == df->Rmask && pf->Gmask == df->Gmask &&
                pf->Bmask == df->Bmask;
    static Converter cv;  // filled per call: a few hundred mappings, no allocation
    if (!same)
        converter_init(&cv, pf, df);
    if (SDL_MUSTLOCK(dst) && SDL_LockSurface(dst) < 0)
        return none;
    int dx0 = off_x + c[0] * scale;
    int row_bytes = c[2] * scale * bpp;
    for (int y = c[1]; y < c[1] + c[3]; y++) {
        const Uint16* src = (const Uint16*)((const Uint8*)picture->pixels + y * picture->pitch) + c[0];
        Uint8* first = (Uint8*)dst->pixels + (off_y + y * scale) * dst->pitch + dx0 * bpp;
        if (same && scale == 1) {
            memcpy(first, src, (size_t)row_bytes);
        } else if (bpp == 2) {
            Uint16* d = (Uint16*)first;
            for (int x = 0; x < c[2]; x++) {
                Uint16 v = same ? src[x] : (Uint16)convert(&cv, src[x]);
                for (int k = 0; k < scale; k++)
                    *d++ = v;
            }
        } else {
            Uint32* d = (Uint32*)first;
            for (int x = 0; x < c[2]; x++) {
                Uint32 v = convert(&cv, src[x]);
                for (int k = 0; k < scale; k++)
                    *d++ = v;
            }
        }
        // The other rows of the scaled row are copies of its first.
        for (int k = 1; k < scale; k++)
            memcpy(first + k * dst->pitch, first, (size_t)row_bytes);
    }
    if (SDL_MUSTLOCK(dst))
        SDL_UnlockSurface(dst);
    SDL_Rect out = {(Sint16)dx0, (Sint16)(off_y + c[1] * scale), (Uint16)(c[2] * scale),
                    (Uint16)(c[3] * scale)};
    return out;
}

void disp_update_rects(int count, const SDL_Rect* rects)
{
    if (!video || count <= 0)
        return;
    if (!shadow) {
        SDL_UpdateRects(video, count, const_cast<SDL_Rect*>(rects));
        return;
    }
    SDL_Rect batch[RECT_BATCH];
    int n = 0;
    for (int i = 0; i < count; i++) {
        SDL_Rect out = disp_scale_rect(shadow, rects[i], video, geo.scale, geo.off_x, geo.off_y);
        if (out.w == 0 || out.h == 0)
            continue;
        batch[n++] = out;
        if (n == RECT_BATCH) {
            SDL_UpdateRects(video, n, batch);
            n = 0;
        }
    }
    if (n > 0)
        SDL_UpdateRects(video, n, batch);
}

void disp_update_all(void)
{
    if (!video)
        return;
    SDL_Rect all = {0, 0, (Uint16)picture_w, (Uint16)picture_h};
    if (shadow)
        disp_update_rects(1, &all);
    else
        SDL_UpdateRect(video, 0, 0, 0, 0);
}

static int map_axis(int v, int off, int scale, int size)
{
    v = v < off ? 0 : (v - off) / scale;
    return v >= size ? size - 1 : v;
}

void disp_map_point(int* x, int* y)
{
    if (geo.scale == 1 && geo.off_x == 0 && geo.off_y == 0)
        return;
    *x = map_axis(*x, geo.off_x, geo.scale, picture_w);
    *y = map_axis(*y, geo.off_y, geo.scale, picture_h);
}

// An event's pointer position, from the window's to the picture's.
static void map_event_point(Uint16* ex, Uint16* ey)
{
    int x = *ex, y = *ey;
    disp_map_point(&x, &y);
    *ex = (Uint16)x;
    *ey = (Uint16)y;
}

int disp_event_filter(const SDL_Event* event)
{
    // SDL hands the filter the event it is about to queue; mapping it here is the one
    // place every loop's pointer passes through.
    SDL_Event* e = const_cast<SDL_Event*>(event);
    switch (e->type) {
    case SDL_MOUSEMOTION:
        map_event_point(&e->motion.x, &e->motion.y);
        e->motion.xrel = (Sint16)(e->motion.xrel / geo.scale);
        e->motion.yrel = (Sint16)(e->motion.yrel / geo.scale);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        map_event_point(&e->button.x, &e->button.y);
        break;
    default:
        break;
    }
    return 1;
}

void disp_release(void)
{
    if (shadow) {
        SDL_FreeSurface(shadow);
        shadow = NULL;
    }
    video = NULL;
    geo.scale = 1;
    geo.off_x = geo.off_y = 0;
}
