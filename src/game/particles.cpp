// The particle list: fragments that fly on, fade out and vanish after about 2.5 s.
#include "game/particles.h"

#include <stdlib.h>

#include "core/globals.h"
#include "game/canvas.h"
#include "graphics/surface.h"
#include "shell/video.h"

// The head and tail sentinels point at each other, so walks over the list find it empty even
// before particles_init runs.
DynList particles = {DL_AUTODELETE, 0, {&particles.tail, NULL, NULL},
                     {NULL, &particles.head, NULL}, particle_free};  // fragments in flight

static const float particle_fade = 0.1f;  // transparency levels per millisecond
static unsigned next_serial = 0;          // serial of the next fragment made

void particles_init(void)
{
    dl_init(&particles, DL_AUTODELETE, particle_free);
}

void particles_clear(void)
{
    dl_clear(&particles);
}

void particle_free(void* item)
{
    Particle* p = (Particle*)item;
    if (!p)
        return;
    if (p->surface)
        SDL_FreeSurface(p->surface);
    free(p);
}

// Takes ownership of surface, which is freed with the fragment, or at once when no fragment can be
// made. vx and vy are pixels per millisecond.
void particle_create(int x, int y, float vx, float vy, SDL_Surface* surface)
{
    Particle* p = (Particle*)malloc(sizeof(Particle));
    if (!p) {
        // The effect is only decoration: without memory it is dropped.
        if (surface)
            SDL_FreeSurface(surface);
        return;
    }
    p->surface = surface;
    p->vx = vx;
    p->vy = vy;
    p->x = (float)x;
    p->y = (float)y;
    p->w = PARTICLE_SIZE;
    p->h = PARTICLE_SIZE;
    p->transparency = 0;
    p->serial = next_serial++;
    // Inserting at index count appends, so older fragments are drawn first. A failed insert leaves
    // p outside the list, so it is freed here.
    if (dl_insert(&particles, particles.count, p) != 0)
        particle_free(p);
}

// Works from the present positions, so it covers the last drawn picture only if no
// particles_update came in between.
void particles_erase(void)
{
    for (DynNode* n = particles.head.next; n != &particles.tail; n = n->next) {
        const Particle* p = (const Particle*)n->item;
        canvas_restore((int)p->x, (int)p->y, p->w, p->h);
        sdl_add_rect((int)p->x, (int)p->y, p->w, p->h);
    }
}

void particles_update(int ms)
{
    DynNode* n = particles.head.next;
    while (n != &particles.tail) {
        // Read before dl_delete can remove n, whose links must not be used afterwards.
        DynNode* next = n->next;
        Particle* p = (Particle*)n->item;
        p->x += p->vx * (float)ms;
        p->y += p->vy * (float)ms;
        p->transparency += particle_fade * (float)ms;
        // A 20 ms pass adds 2 levels, so a fragment goes after 2550 ms in all, wherever it has
        // flown.
        if (p->transparency >= 255)
            dl_delete(&particles, n);
        n = next;
    }
}

void particles_draw(void)
{
    if (!screen)
        return;
    for (DynNode* n = particles.head.next; n != &particles.tail; n = n->next)
        particle_draw((const Particle*)n->item);
}

void particle_draw(const Particle* p)
{
    if (!screen)
        return;
    if (p->surface) {
        // The casts drop the fraction just as particles_erase does, so x = 10.7 is drawn and
        // restored at 10.
        ssur_dest(screen, (int)p->x, (int)p->y, p->w, p->h);
        ssur_source(p->surface, 0, 0);
        ssur_alpha_blit((int)p->transparency);
    }
    sdl_add_rect((int)p->x, (int)p->y, PARTICLE_SIZE, PARTICLE_SIZE);
}
