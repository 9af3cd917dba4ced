// Flying fragments of burst walls and marbles: the particle list and its drawing.
#pragma once

#include <SDL.h>

#include "base/dynlist.h"

// One flying fragment of a burst wall or marble.
struct Particle {
    SDL_Surface* surface;  // 4 x 4 pixels, owned, black see-through
    float vx, vy;          // pixels per millisecond
    float x, y;            // top-left corner on the screen
    int w, h;              // 4 x 4
    float transparency;    // 0 when made; gone at 255
    unsigned serial;       // tells a new fragment from a gone one made at the same address
};

enum { PARTICLE_SIZE = 4 };  // a 32 x 32 cell bursts into 64 fragments

extern DynList particles;  // every fragment in flight, oldest first; each owns its surface

// Makes the list empty with particle_free as its destroy callback. Called by the shared
// resources at start-up (and by tests).
void particles_init(void);

// Deletes every fragment still flying. Called by the shared resources at shutdown and by
// level set-up.
void particles_clear(void);

// Appends a fragment at (x, y) with the given speed; it owns surface from now on.
// Called by the wall and marble bursts.
void particle_create(int x, int y, float vx, float vy, SDL_Surface* surface);

// The list's destroy callback: frees the fragment's surface and record.
void particle_free(void* item);

// Restores the screen under every fragment and queues each square. Called by the game loop.
void particles_erase(void);

// Moves and fades every fragment by ms milliseconds, dropping the vanished ones.
void particles_update(int ms);

// Draws every fragment at its transparency and queues each square.
void particles_draw(void);

// Draws one fragment as particles_draw does and queues its square. Called by the scene.
void particle_draw(const Particle* p);
