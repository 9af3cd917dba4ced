// Board drawing: map cells, the marble put back into the map, the selection frame's
// erasing, and the burst of a breaking wall.
#include "game/board.h"

#include <stdlib.h>

#include "core/globals.h"
#include "game/canvas.h"
#include "game/gamestate.h"
#include "game/panel.h"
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
    BLINK_MS = 250,              // a marble on an animated tile: on and off this long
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

void board_draw_map(void)
{
    if (!game.level || !game.background)
        return;
    // Column by column: a later cell decides the corner pixel a wall outline reaches into.
    for (int x = 0; x < game.level->map_w; x++)
        for (int y = 0; y < game.level->map_h; y++)
            board_draw_cell(x, y);
    for (int x = 0; x < game.level->map_w; x++) {
        for (int y = 0; y < game.level->map_h; y++) {
            if (!game_in_map(x, y))
                continue;
            int marble = game.level->map[x][y].marble;
            if (marble != -1)
                canvas_copy(game.background, game.board_x + x * cell_w,
                            game.board_y + y * cell_h, img_marbles, 0, marble * cell_h, cell_w,
                            cell_h);
        }
    }
}

void board_draw_background(void)
{
    SDL_Surface* dst = game.background;
    if (!dst)
        return;
    const int board_w = screen_w - panel_w;
    SDL_Surface* tile = game.gfx ? game.gfx->background : NULL;
    if (tile && tile->w > 0 && tile->h > 0) {
        // The last column may reach into the panel; the panel picture covers it.
        for (int x = 0; x < board_w; x += tile->w)
            for (int y = 0; y < screen_h; y += tile->h)
                canvas_copy(dst, x, y, tile, 0, 0, tile->w, tile->h);
    } else {
        fill_black(dst, 0, 0, board_w, screen_h);
    }
    if (img_board)
        canvas_copy(dst, screen_w - img_board->w, 0, img_board, 0, 0, img_board->w,
                    img_board->h);
    board_draw_map();
    panel_draw_static();
}

void board_erase_marble(void)
{
    if (!game.sel_active)
        return;
    int x = (int)game.marble_x, y = (int)game.marble_y;
    canvas_restore(x, y, cell_w, cell_h);
    sdl_add_rect(x, y, cell_w, cell_h);
}

void board_marble_look(SDL_Rect* r, int* column)
{
    r->x = (Sint16)(int)game.marble_x;
    r->y = (Sint16)(int)game.marble_y;
    r->w = cell_w;
    r->h = cell_h;
    // Rolling up or left wraps the frame from 0 to exactly 4, one past the sheet's last
    // column: that is column 0 again, or the marble would vanish for a frame.
    int frames = game.roll_frames > 0 ? game.roll_frames : 1;
    *column = (int)game.roll_frame % frames;
}

void board_draw_marble(void)
{
    if (!game.sel_active)
        return;
    SDL_Rect r;
    int column;
    board_marble_look(&r, &column);
    canvas_copy(screen, r.x, r.y, img_marbles, column * cell_w, game.sel_marble * cell_h, cell_w,
                cell_h);
    sdl_add_rect(r.x, r.y, cell_w, cell_h);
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

// The selection frame shown now: the one-shot animation until it has played to its end,
// the looping one after it.
static const FrameAnim* active_frame(void)
{
    return game.sframe_anim.frame == (float)game.sframe_anim.frames ? &game.frame_anim
                                                                    : &game.sframe_anim;
}

// Top-left pixel of the frame centred on the marble (the halving in whole pixels).
static void frame_origin(const FrameAnim* anim, int* fx, int* fy)
{
    *fx = (int)(game.marble_x + (float)((cell_w - anim->w) / 2));
    *fy = (int)(game.marble_y + (float)((cell_h - anim->h) / 2));
}

void board_erase_frame(void)
{
    if (!game.sel_active)
        return;
    const FrameAnim* anim = active_frame();
    int fx, fy;
    frame_origin(anim, &fx, &fy);
    canvas_restore(fx, fy, anim->w, anim->h);
    sdl_add_rect(fx - 1, fy - 1, anim->w + 1, anim->h + 1);
}

void board_frame_look(SDL_Rect* r, int* image, int* frame)
{
    const FrameAnim* anim = active_frame();
    int fx, fy;
    frame_origin(anim, &fx, &fy);
    r->x = (Sint16)fx;
    r->y = (Sint16)fy;
    r->w = (Uint16)anim->w;
    r->h = (Uint16)anim->h;
    *image = anim == &game.frame_anim ? 1 : 0;
    *frame = (int)anim->frame;
}

void board_draw_frame(void)
{
    if (!game.sel_active)
        return;
    SDL_Rect r;
    int image, frame;
    board_frame_look(&r, &image, &frame);
    canvas_copy(screen, r.x, r.y, image ? img_frame : img_sframe, r.w * frame, 0, r.w, r.h);
    sdl_add_rect(r.x, r.y, r.w, r.h);
}

void board_anim_tile_look(int i, int* frame, int* marble)
{
    const AnimTile* t = &game.anim_tiles[i];
    *frame = t->anim ? (int)t->anim->frame : 0;
    // A marble resting here blinks in play, so the tile under it shows; once solved it stays.
    int m = game_in_map(t->x, t->y) ? game.level->map[t->x][t->y].marble : -1;
    *marble = m != -1 && ((game.play_ms / BLINK_MS) % 2 == 1 || game.level_solved) ? m : -1;
}

// One animated tile in its clock's current frame, straight onto the screen.
static void draw_anim_tile(int i)
{
    const AnimTile* t = &game.anim_tiles[i];
    const GfxSet* gfx = game.gfx;
    int px = game.board_x + t->x * cell_w;
    int py = game.board_y + t->y * cell_h;
    int f, marble;
    board_anim_tile_look(i, &f, &marble);
    canvas_copy(screen, px, py, gfx->floor, 0, 0, cell_w, cell_h);
    if (t->tile >= TILE_ONEWAY_UP && t->tile <= TILE_ARROW_RIGHT) {
        SDL_Surface* arrow = arrow_image(gfx, t->tile);
        bool vertical = arrow == gfx->arrow_u || arrow == gfx->arrow_d;
        canvas_copy(screen, px, py, arrow, vertical ? 0 : f * cell_w, vertical ? f * cell_h : 0,
                    cell_w, cell_h);
    }
    if (t->tile == TILE_ONEWAY_UP || t->tile == TILE_ONEWAY_DOWN)
        canvas_copy(screen, px, py, gfx->barrier_lr, 0, 0, cell_w, cell_h);
    if (t->tile == TILE_ONEWAY_LEFT || t->tile == TILE_ONEWAY_RIGHT)
        canvas_copy(screen, px, py, gfx->barrier_ud, 0, 0, cell_w, cell_h);
    if (t->tile >= TILE_TELEPORT_0 && t->tile <= TILE_TELEPORT_3) {
        SDL_Surface* image = gfx->teleport[t->tile - TILE_TELEPORT_0];
        if (image) {
            ssur_dest(screen, px, py, cell_w, cell_h);
            ssur_source(image, f * cell_w, 0);
            ssur_alpha_blit(TELEPORT_TRANSPARENCY);
        }
    }
    if (marble != -1)
        canvas_copy(screen, px, py, img_marbles, 0, marble * cell_h, cell_w, cell_h);
    sdl_add_rect(px, py, cell_w, cell_h);
}

void board_draw_anim_tiles(void)
{
    if (!Config.animations || !game.gfx || !screen || !game.anim_tiles)
        return;
    for (int i = 0; i < game.anim_tile_count; i++)
        draw_anim_tile(i);
}

void board_draw_anim_tile(int i)
{
    if (!Config.animations || !game.gfx || !screen || !game.anim_tiles || i < 0 ||
        i >= game.anim_tile_count)
        return;
    draw_anim_tile(i);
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
