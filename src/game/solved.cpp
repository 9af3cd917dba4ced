// The solved level's burst: the marbles on the board burst one after another, in random
// order, into fragments that fly off and fade.
#include "game/solved.h"

#include <stdlib.h>

#include "audio/sound.h"
#include "core/globals.h"
#include "game/anim.h"
#include "game/board.h"
#include "game/canvas.h"
#include "game/gamestate.h"
#include "game/panel.h"
#include "game/particles.h"
#include "game/snapshot.h"
#include "graphics/surface.h"
#include "leveldata/levelset.h"
#include "shell/config.h"
#include "shell/resources.h"
#include "shell/video.h"

enum {
    BURST_INTERVAL = 250,  // milliseconds between two marbles
    KEY_TAB = 9,           // takes a screenshot instead of skipping
    SHUFFLE_ROUNDS = 5,    // swaps per marble
};

// A map cell that holds a marble when the sequence starts.
struct BurstCell {
    int x, y;
};

// Fills list with the marbles' cells, column by column, and shuffles it with two rand
// draws per swap; returns how many there are.
static int burst_list(BurstCell* list)
{
    const Level* level = game.level;
    int n = 0;
    for (int x = 0; x < level->map_w; x++)
        for (int y = 0; y < level->map_h; y++)
            if (game_in_map(x, y) && level->map[x][y].marble != -1)
                list[n++] = {x, y};
    for (int k = 0; k < SHUFFLE_ROUNDS * n; k++) {
        int i = rand() % n;
        int j = rand() % n;
        BurstCell swap = list[i];
        list[i] = list[j];
        list[j] = swap;
    }
    return n;
}

// Reads at most one event; returns true when the player skipped.
static bool burst_event(void)
{
    SDL_Event event;
    if (!SDL_PollEvent(&event))
        return false;
    if (event.type == SDL_KEYUP && (int)event.key.keysym.sym == KEY_TAB) {
        sound_play(snd_click);
        snapshot_save();
        return false;
    }
    if (event.type == SDL_QUIT)
        quit_requested = 1;
    return event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONUP;
}

// Milliseconds since the previous frame, at least 1. When none has passed the frame waits
// for the clock to move on and counts what it waited, once: taking a flat 1 ms on top of
// the next frame's measurement would count every waited millisecond twice, and a frame
// loop without any other wait would then run its bursts and fades up to twice as fast.
int solved_frame_ms(void)
{
    int now = (int)SDL_GetTicks();
    while (now == last_ticks) {
        SDL_Delay(1);
        now = (int)SDL_GetTicks();
    }
    int ms = now - last_ticks;
    last_ticks = now;
    game.last_ticks = now;
    return ms > 0 ? ms : 1;
}

void explode_marble(int x, int y, int colour)
{
    if (!game_in_map(x, y))
        return;
    int px = game.board_x + x * cell_w;
    int py = game.board_y + y * cell_h;
    game.level->map[x][y].marble = -1;
    board_draw_cell(x, y);
    sdl_add_rect(px, py, cell_w, cell_h);
    for (int bx = 0; bx < cell_w; bx += PARTICLE_SIZE) {
        for (int by = 0; by < cell_h; by += PARTICLE_SIZE) {
            float vx = (float)(rand() % 200 - 100) * 0.001f;
            float vy = (float)(rand() % 200 - 100) * 0.001f;
            SDL_Surface* fragment = ssur_create(PARTICLE_SIZE, PARTICLE_SIZE, 0);
            // The marble's first rolling frame, block by block.
            canvas_copy(fragment, 0, 0, img_marbles, bx, colour * cell_h + by, PARTICLE_SIZE,
                        PARTICLE_SIZE);
            particle_create(px + bx, py + by, vx, vy, fragment);
        }
    }
}

void solved_sequence(void)
{
    if (!Config.animations || !game.level)
        return;
    if (game.sel_active) {
        board_put_marble();
        game.sel_active = false;
    }
    BurstCell* list = (BurstCell*)malloc(sizeof(BurstCell) * MAP_MAX_W * MAP_MAX_H);
    if (!list)
        return;
    int left = burst_list(list);

    board_erase_frame();
    last_ticks = (int)SDL_GetTicks();
    game.last_ticks = last_ticks;
    if (cursor_busy)
        SDL_SetCursor(cursor_busy);

    int countdown = 0;
    bool skipped = false;
    while (!quit_requested && !skipped && (left > 0 || particles.count > 0)) {
        skipped = burst_event();
        particles_erase();
        int ms = solved_frame_ms();
        anim_tick(ms);
        particles_update(ms);
        board_draw_anim_tiles();
        particles_draw();
        panel_draw_time();
        panel_draw_status();
        sdl_flush_rects();
        countdown -= ms;
        // The last entries go first: the list is consumed from its end.
        if (left > 0 && countdown <= 0) {
            const BurstCell& c = list[--left];
            explode_marble(c.x, c.y, game.level->map[c.x][c.y].marble);
            sound_play(snd_explode);
            countdown = BURST_INTERVAL;
        }
    }
    free(list);
}
