// Board drawing: map cells, the marble put back into the map, the selection frame's
// erasing, and the burst of a breaking wall.
#include "game/board.h"

#include <stdlib.h>

#include "core/globals.h"
#include "game/canvas.h"
#include "game/gamestate.h"
#include "game/particles.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "leveldata/gfxset.h"
#include "leveldata/levelset.h"
#include "shell/config.h"
#include "shell/resources.h"
#include "shell/video.h"

enum {
    TELEPORT_TRANSPARENCY = 32,  // teleports are drawn slightly see-through
};

static void fill_black(SDL_Surface* dst, int x, int y, int w, int h)
{
    ssur_dest(dst, x, y, w, h);
    ssur_fill(SDL_MapRGB(dst->format, 0, 0, 0));
}

// A wall's side is outlined where the board ends: off the map or next to an empty cell.
static bool board_ends(int x, int y)
{
    return !game_in_map(x, y) || game.level->map[x][y].tile == TILE_EMPTY;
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
        canvas_copy(dst, px, py, arrow_image(gfx, tile), 0, 0, cell_w, cell_h);
    if (tile == TILE_ONEWAY_UP || tile == TILE_ONEWAY_DOWN)
        canvas_copy(dst, px, py, gfx->barrier_lr, 0, 0, cell_w, cell_h);
    if (tile == TILE_ONEWAY_LEFT || tile == TILE_ONEWAY_RIGHT)
        canvas_copy(dst, px, py, gfx->barrier_ud, 0, 0, cell_w, cell_h);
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
    if (!dst || !gfx || !game_in_map(x, y))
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
        canvas_copy(dst, px, py, gfx->wall, c.tile_arg * cell_w, 0, cell_w, cell_h);
        return;
    }

    canvas_copy(dst, px, py, gfx->floor, 0, 0, cell_w, cell_h);
    if (c.tile == TILE_CRUMBLE) {
        canvas_copy(dst, px, py, gfx->crumble, c.tile_arg * cell_w, 0, cell_w, cell_h);
        draw_hits(dst, c.tile_arg, px, py);
    }
    // With animations on, the animated tiles are drawn over the floor every frame.
    if (Config.animations)
        return;
    draw_overlay(dst, gfx, c.tile, px, py);
}

void board_put_marble(void)
{
    int cx = game_cell_x(game.marble_x);
    int cy = game_cell_y(game.marble_y);
    board_erase_frame();
    if (!game_in_map(cx, cy))
        return;
    int px = game.board_x + cx * cell_w;
    int py = game.board_y + cy * cell_h;
    canvas_copy(game.background, px, py, img_marbles, 0, game.sel_marble * cell_h, cell_w, cell_h);
    canvas_copy(screen, px, py, img_marbles, 0, game.sel_marble * cell_h, cell_w, cell_h);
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
    canvas_restore(fx, fy, w, h);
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
    for (int bx = 0; bx < cell_w; bx += PARTICLE_SIZE) {
        for (int by = 0; by < cell_h; by += PARTICLE_SIZE) {
            float vx = (float)(rand() % rx - ox) * 0.001f;
            float vy = (float)(rand() % ry - oy) * 0.001f;
            SDL_Surface* fragment = ssur_create(PARTICLE_SIZE, PARTICLE_SIZE, 0);
            canvas_copy(fragment, 0, 0, wall, bx, by, PARTICLE_SIZE, PARTICLE_SIZE);
            particle_create(x + bx, y + by, vx, vy, fragment);
        }
    }
}
