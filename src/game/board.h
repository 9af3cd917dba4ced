// Board drawing: map cells into the background picture, the selected marble going back
// into the map, the selection frame's erasing, and the fragments of a breaking wall.
#pragma once

#include <SDL.h>

// One flying fragment of a burst wall or marble.
struct Particle {
    SDL_Surface* surface;  // 4 x 4 pixels, owned, black see-through
    float vx, vy;          // pixels per millisecond
    float x, y;            // top-left corner on the screen
    int w, h;              // 4 x 4
    float transparency;    // 0 when made; gone at 255
};

// Draws map cell (x, y) of the working level into background (not on the screen).
// Called by level set-up for every cell and by the rules whenever a cell changes.
void board_draw_cell(int x, int y);

// Puts the selected marble back into the map at the cell of its pixel position and draws
// it there, in background and on the screen. Called on deselection, on selecting another
// marble and by the solved sequence.
void board_put_marble(void);

// Restores the screen under the selection frame from background and queues it.
void board_erase_frame(void);

// Bursts the crumbling wall whose cell has its top-left pixel at (x, y) into 64 fragments
// flying on in the marble's direction dir. Nothing while animations are off.
void explode_crumble(int x, int y, int dir);

// Appends a fragment at (x, y) with the given speed; it owns surface from now on.
void particle_create(int x, int y, float vx, float vy, SDL_Surface* surface);

// The particle list's destroy callback: frees the fragment's surface and record.
void particle_free(void* item);

// Restores the screen under every fragment and queues each square. Called by the game loop.
void particles_erase(void);

// Moves and fades every fragment by ms milliseconds, dropping the vanished ones.
void particles_update(int ms);

// Draws every fragment at its transparency and queues each square.
void particles_draw(void);
