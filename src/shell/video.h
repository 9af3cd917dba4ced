// Video mode and the queue of screen rectangles to update.
#pragma once

#include <SDL.h>

enum { MAX_RECTS = 200 };  // a full queue means: update the whole screen

// Sets a mode of 16 bits per pixel (depth is not used); full screen when the
// configuration asks for it, a window otherwise, whatever flags say. The first call also
// sets the window icon. A mode that cannot be set ends the program. Returns 0.
int sdl_setvideomode(int width, int height, int depth, Uint32 flags);

// Prints the video hardware capabilities (seven lines). Called once at start-up.
void sdl_print_caps(void);

// Queues one rectangle, clipped to the screen; dropped when outside or the queue is full.
void sdl_add_rect(int x, int y, int w, int h);

// Makes the queued rectangles visible (the whole screen when the queue is full), empties it.
void sdl_flush_rects(void);

// Called with what each flush sends to the display (the whole screen as one rectangle
// when the queue was full); never for a flush that sends nothing. For the tests, which
// keep their own copy of what the display shows. Null: nobody is told.
typedef void (*FlushObserver)(const SDL_Rect* rects, int count);
void sdl_set_flush_observer(FlushObserver observer);

// Empties the queue without updating the display. Used by the game loop.
void sdl_clear_rects(void);

// Number of queued rectangles and one of them (empty outside the queue), for the loops'
// own checks and the tests.
int sdl_rect_count(void);
SDL_Rect sdl_rect_at(int index);

// The window icon, loaded on the first mode change and kept for the run; null without one.
SDL_Surface* sdl_window_icon(void);
