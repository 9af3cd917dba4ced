// The display the game's picture is shown on: a window N times the picture's size, or
// the whole desktop with the picture centred, and the way back for the pointer.
#pragma once

#include <SDL.h>

enum { DISP_MAX_SCALE = 8 };

// Where the picture lands on the display: every picture pixel becomes a square of
// scale × scale display pixels, the picture's top left corner at (off_x, off_y).
struct DispGeometry {
    int scale;
    int off_x, off_y;
    int out_w, out_h;  // the display surface's size
};

// The window's factor asked for on the command line; 0 lets the desktop decide.
// Called once by the program entry, before the first mode.
void disp_set_scale(int scale);

// The desktop's size as read before the first mode (0 × 0 when unknown). Tests set
// their own; otherwise disp_set_mode reads it on its first call.
void disp_set_desktop(int w, int h);

// The largest whole factor with which a w × h picture fits into a desktop of
// desk_w × desk_h, keeping a tenth of each side spare when roomy is set; at least 1.
int disp_fit_scale(int w, int h, int desk_w, int desk_h, bool roomy);

// Where a w × h picture goes: full screen at the desktop's size (when it is known and
// large enough), else a window at the asked or fitting factor.
DispGeometry disp_geometry(int w, int h, bool fullscreen);

// Sets the display mode for a w × h picture of 16 bits and returns the surface the game
// draws into: the video surface itself at 1:1, else a picture-sized shadow surface.
// Null when SDL cannot set the mode (SDL's error says why). Called by sdl_setvideomode.
SDL_Surface* disp_set_mode(int w, int h, bool fullscreen);

// The current geometry (scale 1 at the origin before any mode).
DispGeometry disp_current(void);

// Makes these rectangles of the picture visible, scaled when the display is larger.
void disp_update_rects(int count, const SDL_Rect* rects);

// Makes the whole picture visible. The screens that redraw everything call this.
void disp_update_all(void);

// Copies one rectangle of a 16-bit picture to dst at scale×, its corner moved by
// (off_x, off_y), nearest neighbour; dst may be 16 or 32 bits. Returns the display
// rectangle it covered.
SDL_Rect disp_scale_rect(SDL_Surface* picture, SDL_Rect r, SDL_Surface* dst, int scale,
                         int off_x, int off_y);

// Turns a display point back into a picture point; the borders map to the nearest edge.
void disp_map_point(int* x, int* y);

// Maps the pointer events' coordinates back to the picture. Set once as SDL's event
// filter at start-up, so every loop reads picture coordinates.
int disp_event_filter(const SDL_Event* event);

// Frees the shadow surface, if there is one. Called at shutdown instead of freeing screen.
void disp_release(void);
