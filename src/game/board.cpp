// Board drawing: map cells, the marble put back into the map, the selection frame's
// erasing, and the particles of breaking walls.
#include "game/board.h"

#include <stdlib.h>

#include "base/dynlist.h"
#include "game/gamestate.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "leveldata/gfxset.h"
#include "leveldata/levelset.h"
#include "shell/config.h"
#include "shell/resources.h"
#include "shell/video.h"

enum {
    TELEPORT_TRANSPARENCY = 32,  // teleports are drawn slightly see-through
    FRAGMENT_SIZE = 4,           // a 32 x 32 cell bursts into 64 fragments
};

static const float particle_fade = 0.1f;  // transparency levels per millisecond

// One copy through the current blit; a missing surface draws nothing.
static void copy_rect(SDL_Surface* dst, int dx, int dy, SDL_Surface* src, int sx, int sy, int w,
                      int h)
{
    if (!dst || !src)
        return;
    ssur_dest(dst, dx, dy, w, h);
    ssur_source(src, sx, sy);
    ssur_blit();
}

static void fill_black(SDL_Surface* dst, int x, int y, int w, int h)
{
    ssur_dest(dst, x, y, w, h);
    ssur_fill(SDL_MapRGB(dst->format, 0, 0, 0));
}

// Puts a screen area back as background holds it.
static void restore_rect(int x, int y, int w, int h)
{
    copy_rect(screen, x, y, game.background, x, y, w, h);
}

// Only cells of the map in use are ever drawn or written, whatever the level says.
static bool in_map(int x, int y)
{
    const Level* level = game.level;
    return level && x >= 0 && y >= 0 && x < level->map_w && y < level->map_h &&
           x < MAP_MAX_W && y < MAP_MAX_H;
}

// A wall's side is outlined where the board ends: off the map or next to an empty cell.
static bool board_ends(int x, int y)
{
    return !in_map(x, y) || game.level->map[x][y].tile == TILE_EMPTY;
}

static SDL_Surface* arrow_image(const GfxSet* gfx, int tile)
{
    switch (tile) {
    case TILE_ONEWAY_UP:
    case TILE_ARROW_UP:
        return gfx->arrow_u;
    case TILE_ONEWAY_DOWN:
    case TILE_ARROW_DOWN:
        return gfx->arrow_d;
    case TILE_ONEWAY_LEFT:
    case TILE_ARROW_LEFT:
        return gfx->arrow_l;
    case TILE_ONEWAY_RIGHT:
    case TILE_ARROW_RIGHT:
        return gfx->arrow_r;
    default:
        return NULL;
    }
}

// The first frame of an arrow, barrier or teleport, for a board without animations.
static void draw_overlay(SDL_Surface* dst, const GfxSet* gfx, int tile, int px, int py)
{
    if (tile >= TILE_ONEWAY_UP && tile <= TILE_ARROW_RIGHT)
        copy_rect(dst, px, py, arrow_image(gfx, tile), 0, 0, cell_w, cell_h);
    if (tile == TILE_ONEWAY_UP || tile == TILE_ONEWAY_DOWN)
        copy_rect(dst, px, py, gfx->barrier_lr, 0, 0, cell_w, cell_h);
    if (tile == TILE_ONEWAY_LEFT || tile == TILE_ONEWAY_RIGHT)
        copy_rect(dst, px, py, gfx->barrier_ud, 0, 0, cell_w, cell_h);
    if (tile >= TILE_TELEPORT_0 && tile <= TILE_TELEPORT_3) {
        SDL_Surface* image = gfx->teleport[tile - TILE_TELEPORT_0];
        if (image) {
            ssur_dest(dst, px, py, cell_w, cell_h);
            ssur_source(image, 0, 0);
            ssur_alpha_blit(TELEPORT_TRANSPARENCY);
        }
    }
}

// The number of hits a crumbling wall still needs, in the cell's bottom-right corner.
static void draw_hits(SDL_Surface* dst, int tile_arg, int px, int py)
{
    if (!font_small || tile_arg < 0 || tile_arg > 2)
        return;
    char digit[2] = {(char)('1' + tile_arg), 0};
    int align = font_small->align;
    font_small->align = SFNT_RIGHT | SFNT_BOTTOM;
    sfnt_write(font_small, dst, px + cell_w - 1, py + cell_h - 1, digit, 0);
    font_small->align = align;
}

void board_draw_cell(int x, int y)
{
    SDL_Surface* dst = game.background;
    const GfxSet* gfx = game.gfx;
    if (!dst || !gfx || !in_map(x, y))
        return;
    const Cell& c = game.level->map[x][y];
    int px = game.board_x + x * cell_w;
    int py = game.board_y + y * cell_h;

    if (c.tile == TILE_EMPTY)
        return;
    if (c.tile == TILE_WALL) {
        // The outlines lie on the empty neighbour, so the corner pixel up-left stays free.
        if (board_ends(x + 1, y))
            fill_black(dst, px + cell_w, py, 1, cell_h + 1);
        if (board_ends(x, y + 1))
            fill_black(dst, px, py + cell_h, cell_w + 1, 1);
        if (board_ends(x - 1, y))
            fill_black(dst, px - 1, py, 1, cell_h + 1);
        if (board_ends(x, y - 1))
            fill_black(dst, px, py - 1, cell_w + 1, 1);
        copy_rect(dst, px, py, gfx->wall, c.tile_arg * cell_w, 0, cell_w, cell_h);
        return;
    }

    copy_rect(dst, px, py, gfx->floor, 0, 0, cell_w, cell_h);
    if (c.tile == TILE_CRUMBLE) {
        copy_rect(dst, px, py, gfx->crumble, c.tile_arg * cell_w, 0, cell_w, cell_h);
        draw_hits(dst, c.tile_arg, px, py);
    }
    // With animations on, the animated tiles are drawn over the floor every frame.
    if (Config.animations)
        return;
    draw_overlay(dst, gfx, c.tile, px, py);
}

void board_put_marble(void)
{
    // The cell is found in floating point, as the marble's position is.
    int cx = (int)((game.marble_x - (float)game.board_x) / (float)cell_w);
    int cy = (int)((game.marble_y - (float)game.board_y) / (float)cell_h);
    board_erase_frame();
    if (!in_map(cx, cy))
        return;
    int px = game.board_x + cx * cell_w;
    int py = game.board_y + cy * cell_h;
    copy_rect(game.background, px, py, img_marbles, 0, game.sel_marble * cell_h, cell_w, cell_h);
    copy_rect(screen, px, py, img_marbles, 0, game.sel_marble * cell_h, cell_w, cell_h);
    game.level->map[cx][cy].marble = game.sel_marble;
}

void board_erase_frame(void)
{
    if (!game.sel_active)
        return;
    // Both frames have the same size, but the one shown is the one whose size counts.
    const FrameAnim* anim =
        game.sframe_anim.frame == (float)game.sframe_anim.frames ? &game.frame_anim
                                                                 : &game.sframe_anim;
    int w = anim->w, h = anim->h;
    int fx = (int)(game.marble_x + (float)((cell_w - w) / 2));
    int fy = (int)(game.marble_y + (float)((cell_h - h) / 2));
    restore_rect(fx, fy, w, h);
    sdl_add_rect(fx - 1, fy - 1, w + 1, h + 1);
}

void explode_crumble(int x, int y, int dir)
{
    if (!Config.animations)
        return;
    // The fragments fly on the way the marble went, and spread across it.
    int rx = 200, ox = 100, ry = 200, oy = 100;
    switch (dir) {
    case DIR_UP:
        ry = 100;
        oy = 100;
        break;
    case DIR_RIGHT:
        rx = 100;
        ox = 0;
        break;
    case DIR_DOWN:
        ry = 100;
        oy = 0;
        break;
    case DIR_LEFT:
        rx = 100;
        ox = 100;
        break;
    default:
        break;
    }
    SDL_Surface* wall = game.gfx ? game.gfx->crumble : NULL;
    for (int bx = 0; bx < cell_w; bx += FRAGMENT_SIZE) {
        for (int by = 0; by < cell_h; by += FRAGMENT_SIZE) {
            float vx = (float)(rand() % rx - ox) * 0.001f;
            float vy = (float)(rand() % ry - oy) * 0.001f;
            SDL_Surface* fragment = ssur_create(FRAGMENT_SIZE, FRAGMENT_SIZE, 0);
            copy_rect(fragment, 0, 0, wall, bx, by, FRAGMENT_SIZE, FRAGMENT_SIZE);
            particle_create(x + bx, y + by, vx, vy, fragment);
        }
    }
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

void particle_create(int x, int y, float vx, float vy, SDL_Surface* surface)
{
    DynList* list = particle_list;
    Particle* p = list ? (Particle*)malloc(sizeof(Particle)) : NULL;
    if (!p) {
        // No list or no memory: the effect is only decoration, so it is dropped.
        if (surface)
            SDL_FreeSurface(surface);
        return;
    }
    p->surface = surface;
    p->vx = vx;
    p->vy = vy;
    p->x = (float)x;
    p->y = (float)y;
    p->w = FRAGMENT_SIZE;
    p->h = FRAGMENT_SIZE;
    p->transparency = 0;
    if (dl_insert(list, list->count, p) != 0)
        particle_free(p);
}

void particles_erase(void)
{
    if (!particle_list)
        return;
    for (DynNode* n = particle_list->head.next; n != &particle_list->tail; n = n->next) {
        const Particle* p = (const Particle*)n->item;
        restore_rect((int)p->x, (int)p->y, p->w, p->h);
        sdl_add_rect((int)p->x, (int)p->y, p->w, p->h);
    }
}

void particles_update(int ms)
{
    if (!particle_list)
        return;
    DynNode* n = particle_list->head.next;
    while (n != &particle_list->tail) {
        DynNode* next = n->next;
        Particle* p = (Particle*)n->item;
        p->x += p->vx * (float)ms;
        p->y += p->vy * (float)ms;
        p->transparency += particle_fade * (float)ms;
        if (p->transparency >= 255)
            dl_delete(particle_list, n);
        n = next;
    }
}

void particles_draw(void)
{
    if (!particle_list || !screen)
        return;
    for (DynNode* n = particle_list->head.next; n != &particle_list->tail; n = n->next) {
        const Particle* p = (const Particle*)n->item;
        if (p->surface) {
            ssur_dest(screen, (int)p->x, (int)p->y, p->w, p->h);
            ssur_source(p->surface, 0, 0);
            ssur_alpha_blit((int)p->transparency);
        }
        sdl_add_rect((int)p->x, (int)p->y, FRAGMENT_SIZE, FRAGMENT_SIZE);
    }
}
