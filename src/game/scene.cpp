// Change-only drawing of the game screen. The screen is background with the moving
// pictures over it, in a fixed order: animated tiles, the selected marble, its frame, the
// time line, the status line, the fragments, the banner. Each pass works out what every
// one of them shows now and compares it with what it showed; where a picture appeared,
// went or changed (or a map cell changed in background), that area is put back from
// background and every picture touching it is drawn again, clipped to it. So the pixels
// are those a whole redraw gives, and an idle screen costs a few comparisons.
#include "game/scene.h"

#include <stdlib.h>
#include <string.h>

#include "core/globals.h"
#include "game/banner.h"
#include "game/board.h"
#include "game/canvas.h"
#include "game/gamestate.h"
#include "game/panel.h"
#include "game/particles.h"
#include "graphics/font.h"
#include "leveldata/levelset.h"
#include "shell/config.h"
#include "shell/resources.h"
#include "shell/video.h"

bool scene_full_redraw = false;  // redraw the whole screen every pass (tests, benchmarks)

enum {
    DAMAGE_MAX = 256,  // areas to draw again in one pass; beyond that the whole screen
    BANNER_DONE = 3,
};

// One moving picture as it is (or was) on the screen.
struct Look {
    bool on;             // drawn at all
    SDL_Rect r;          // the area it covers
    int a, b;            // what else decides its pixels (frame, colour, transparency ...)
    const void* font;    // the font of a line of text
    char text[256];      // a line's text
};

// A fragment as it was drawn.
struct ParticleLook {
    const Particle* p;
    unsigned serial;
    SDL_Rect r;
    int level;  // transparency level
};

// An area of the screen, right and bottom edges excluded.
struct Box {
    int x0, y0, x1, y1;
};

static Cell map_shown[MAP_MAX_W][MAP_MAX_H];  // the map as background holds it on screen
static int map_w_shown, map_h_shown;          // its size
static Look tiles_shown[MAP_MAX_W * MAP_MAX_H];  // each animated tile: a = frame, b = marble
static int tile_at[MAP_MAX_W][MAP_MAX_H];     // index of the animated tile of a cell, or -1
static Look marble_shown;                     // a = rolling column, b = colour
static Look frame_shown;                      // a = picture, b = frame
static Look time_shown, status_shown;
static Look banner_shown;                     // a = transparency level
static ParticleLook* particles_shown = NULL;  // the fragments as drawn, in list order
static int particles_shown_count = 0;
static ParticleLook* particles_now = NULL;    // this pass's looks, swapped with the above
static int particles_cap = 0;                 // room in both arrays
static Box damage[DAMAGE_MAX];                // areas to draw again in this pass
static int damage_count = 0;
static bool damage_all = false;               // the whole screen instead

static bool same_rect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

static bool same_look(const Look& a, const Look& b)
{
    if (a.on != b.on)
        return false;
    if (!a.on)
        return true;
    return same_rect(a.r, b.r) && a.a == b.a && a.b == b.b && a.font == b.font &&
           strcmp(a.text, b.text) == 0;
}

static long long area(const Box& b)
{
    return (long long)(b.x1 - b.x0) * (b.y1 - b.y0);
}

static bool overlap(const Box& a, const Box& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

static Box box_of(const SDL_Rect& r)
{
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

// Queues an area to draw again, clipped to the screen. Overlapping areas become one when
// that draws no more than the two would.
static void add_damage(int x, int y, int w, int h)
{
    if (damage_all || !screen)
        return;
    Box n = {x < 0 ? 0 : x, y < 0 ? 0 : y, x + w, y + h};
    if (n.x1 > screen->w)
        n.x1 = screen->w;
    if (n.y1 > screen->h)
        n.y1 = screen->h;
    if (n.x0 >= n.x1 || n.y0 >= n.y1)
        return;
    for (int i = 0; i < damage_count;) {
        const Box& d = damage[i];
        if (d.x0 <= n.x0 && d.y0 <= n.y0 && d.x1 >= n.x1 && d.y1 >= n.y1)
            return;
        Box u = {d.x0 < n.x0 ? d.x0 : n.x0, d.y0 < n.y0 ? d.y0 : n.y0,
                 d.x1 > n.x1 ? d.x1 : n.x1, d.y1 > n.y1 ? d.y1 : n.y1};
        if (overlap(d, n) && area(u) <= area(d) + area(n)) {
            // The union may now meet areas passed over already: look at all again.
            damage[i] = damage[--damage_count];
            n = u;
            i = 0;
            continue;
        }
        i++;
    }
    if (damage_count == DAMAGE_MAX) {
        damage_all = true;
        return;
    }
    damage[damage_count++] = n;
}

static void add_damage(const SDL_Rect& r)
{
    add_damage(r.x, r.y, r.w, r.h);
}

// Compares a picture with what it showed; where it differs, both areas are drawn again.
static void compare(Look* shown, const Look& now)
{
    if (same_look(*shown, now))
        return;
    if (shown->on)
        add_damage(shown->r);
    if (now.on)
        add_damage(now.r);
    *shown = now;
}

static void cell_rect(int x, int y, SDL_Rect* r)
{
    r->x = (Sint16)(game.board_x + x * cell_w);
    r->y = (Sint16)(game.board_y + y * cell_h);
    r->w = cell_w;
    r->h = cell_h;
}

static bool tiles_animated(void)
{
    return Config.animations && game.gfx && game.anim_tiles;
}

void scene_reset(void)
{
    const Level* level = game.level;
    map_w_shown = level ? level->map_w : 0;
    map_h_shown = level ? level->map_h : 0;
    if (level)
        memcpy(map_shown, level->map, sizeof(map_shown));
    for (int x = 0; x < MAP_MAX_W; x++)
        for (int y = 0; y < MAP_MAX_H; y++)
            tile_at[x][y] = -1;
    for (int i = 0; i < game.anim_tile_count && i < MAP_MAX_W * MAP_MAX_H; i++) {
        const AnimTile& t = game.anim_tiles[i];
        if (game_in_map(t.x, t.y))
            tile_at[t.x][t.y] = i;
    }
    for (Look& t : tiles_shown)
        t.on = false;
    marble_shown.on = frame_shown.on = false;
    time_shown.on = status_shown.on = banner_shown.on = false;
    particles_shown_count = 0;
    damage_count = 0;
    damage_all = false;
}

// A map cell changed in background (a marble taken out or put back, a wall hit): the
// cell and the outlines a wall draws one pixel around it.
static void compare_map(void)
{
    const Level* level = game.level;
    if (!level || level->map_w != map_w_shown || level->map_h != map_h_shown) {
        damage_all = true;
        return;
    }
    for (int x = 0; x < map_w_shown && x < MAP_MAX_W; x++) {
        for (int y = 0; y < map_h_shown && y < MAP_MAX_H; y++) {
            const Cell& c = level->map[x][y];
            Cell& s = map_shown[x][y];
            if (c.marble == s.marble && c.tile == s.tile && c.tile_arg == s.tile_arg)
                continue;
            s = c;
            add_damage(game.board_x + x * cell_w - 1, game.board_y + y * cell_h - 1,
                       cell_w + 2, cell_h + 2);
        }
    }
}

static void compare_tiles(void)
{
    bool animated = tiles_animated();
    int count = game.anim_tile_count < MAP_MAX_W * MAP_MAX_H ? game.anim_tile_count
                                                             : MAP_MAX_W * MAP_MAX_H;
    for (int i = 0; i < count; i++) {
        Look now = {};
        now.on = animated;
        if (animated) {
            cell_rect(game.anim_tiles[i].x, game.anim_tiles[i].y, &now.r);
            board_anim_tile_look(i, &now.a, &now.b);
        }
        compare(&tiles_shown[i], now);
    }
}

static void compare_sprites(void)
{
    Look now = {};
    now.on = game.sel_active;
    if (now.on) {
        board_marble_look(&now.r, &now.a);
        now.b = game.sel_marble;
    }
    compare(&marble_shown, now);

    now = {};
    now.on = game.sel_active && !game.level_solved;
    if (now.on)
        board_frame_look(&now.r, &now.a, &now.b);
    compare(&frame_shown, now);
}

static void compare_lines(void)
{
    Look now = {};
    if (!game.level_solved) {
        now.font = panel_time_look(now.text, sizeof(now.text), &now.r);
        now.on = now.font != NULL;
    }
    compare(&time_shown, now);

    now = {};
    now.on = !game.level_solved && font_small && game.status_text[0];
    if (now.on) {
        panel_status_look(&now.r);
        memcpy(now.text, game.status_text, sizeof(game.status_text));
        now.text[sizeof(game.status_text) - 1] = 0;
    }
    compare(&status_shown, now);

    now = {};
    now.on = !game.level_solved && game.banner_state != BANNER_DONE && font_small;
    if (now.on) {
        now.r = game.banner_rect;
        now.a = (int)game.banner_alpha;
        memcpy(now.text, game.banner_text, sizeof(now.text));
        now.text[sizeof(now.text) - 1] = 0;
    }
    compare(&banner_shown, now);
}

static bool make_room(int count)
{
    if (count <= particles_cap)
        return true;
    int cap = particles_cap ? particles_cap : 64;
    while (cap < count)
        cap *= 2;
    ParticleLook* a = (ParticleLook*)realloc(particles_shown, sizeof(ParticleLook) * (size_t)cap);
    if (a)
        particles_shown = a;
    ParticleLook* b = (ParticleLook*)realloc(particles_now, sizeof(ParticleLook) * (size_t)cap);
    if (b)
        particles_now = b;
    if (!a || !b)
        return false;
    particles_cap = cap;
    return true;
}

// Fragments only ever join at the end of the list, so the list and the looks of the
// last pass are walked side by side: one that is missing now has gone.
static int compare_particles(void)
{
    int count = game.level_solved ? 0 : particles.count;
    if (!make_room(count)) {
        damage_all = true;
        particles_shown_count = 0;
        return 0;
    }
    int n = 0;
    if (count > 0) {
        for (DynNode* node = particles.head.next; node != &particles.tail; node = node->next) {
            const Particle* p = (const Particle*)node->item;
            particles_now[n++] = {p, p->serial, {(Sint16)(int)p->x, (Sint16)(int)p->y,
                                                 (Uint16)p->w, (Uint16)p->h},
                                  (int)p->transparency};
        }
    }
    int old = 0;
    for (int i = 0; i < n; i++) {
        const ParticleLook& now = particles_now[i];
        while (old < particles_shown_count && (particles_shown[old].p != now.p ||
                                               particles_shown[old].serial != now.serial))
            add_damage(particles_shown[old++].r);
        if (old < particles_shown_count) {
            const ParticleLook& was = particles_shown[old++];
            if (!same_rect(was.r, now.r) || was.level != now.level) {
                add_damage(was.r);
                add_damage(now.r);
            }
        } else {
            add_damage(now.r);
        }
    }
    while (old < particles_shown_count)
        add_damage(particles_shown[old++].r);
    ParticleLook* swap = particles_shown;
    particles_shown = particles_now;
    particles_now = swap;
    particles_shown_count = n;
    return n;
}

static bool touches(const Box& d, const Look& look)
{
    return look.on && overlap(d, box_of(look.r));
}

// Puts the area back from background and draws over it, in their order, every picture
// that reaches into it; nothing outside the area changes.
static void compose(const Box& d)
{
    SDL_Rect clip = {(Sint16)d.x0, (Sint16)d.y0, (Uint16)(d.x1 - d.x0), (Uint16)(d.y1 - d.y0)};
    SDL_SetClipRect(screen, &clip);
    canvas_restore(clip.x, clip.y, clip.w, clip.h);
    if (tiles_animated()) {
        // The cells the area reaches into; the division must round down left of the board.
        int x0 = (d.x0 - game.board_x + cell_w * 2) / cell_w - 2;
        int x1 = (d.x1 - 1 - game.board_x + cell_w * 2) / cell_w - 2;
        int y0 = (d.y0 - game.board_y + cell_h * 2) / cell_h - 2;
        int y1 = (d.y1 - 1 - game.board_y + cell_h * 2) / cell_h - 2;
        x0 = x0 < 0 ? 0 : x0;
        y0 = y0 < 0 ? 0 : y0;
        // Column by column, as the list of animated tiles is ordered.
        for (int x = x0; x <= x1 && x < MAP_MAX_W; x++)
            for (int y = y0; y <= y1 && y < MAP_MAX_H; y++)
                if (tile_at[x][y] >= 0)
                    board_draw_anim_tile(tile_at[x][y]);
    }
    if (touches(d, marble_shown))
        board_draw_marble();
    if (touches(d, frame_shown))
        board_draw_frame();
    if (touches(d, time_shown))
        panel_draw_time();
    if (touches(d, status_shown))
        panel_draw_status();
    for (int i = 0; i < particles_shown_count; i++)
        if (overlap(d, box_of(particles_shown[i].r)))
            particle_draw(particles_shown[i].p);
    if (touches(d, banner_shown))
        banner_draw();
}

void scene_draw(void)
{
    if (!screen || !game.background)
        return;
    compare_map();
    compare_tiles();
    compare_sprites();
    compare_lines();
    compare_particles();
    if (scene_full_redraw)
        damage_all = true;
    if (damage_all) {
        damage[0] = {0, 0, screen->w, screen->h};
        damage_count = 1;
    }
    for (int i = 0; i < damage_count; i++)
        compose(damage[i]);
    SDL_SetClipRect(screen, NULL);
    // The pictures queue their own squares; what reaches the display is what was drawn.
    sdl_clear_rects();
    for (int i = 0; i < damage_count; i++)
        sdl_add_rect(damage[i].x0, damage[i].y0, damage[i].x1 - damage[i].x0,
                     damage[i].y1 - damage[i].y0);
    damage_count = 0;
    damage_all = false;
}
