// One pass of the game loop without its wait and its event: advance everything by 5 ms,
// draw, flush. On the shipped level with the most animated tiles, drawn by changes
// (argument 0), whole from background (argument 1), or as the loop drew before it drew
// by changes: every moving thing erased and drawn again in every pass (argument 2).
#include <benchmark/benchmark.h>

#include "bench.h"
#include "base/dynlist.h"
#include "core/globals.h"
#include "game/anim.h"
#include "game/banner.h"
#include "game/board.h"
#include "game/gamestate.h"
#include "game/limits.h"
#include "game/marble.h"
#include "game/panel.h"
#include "game/particles.h"
#include "game/rules.h"
#include "game/scene.h"
#include "game/setup.h"
#include "leveldata/levelset.h"
#include "shell/config.h"
#include "shell/video.h"

namespace {

enum { PASS_MS = 5, FRAGMENTS = 64 };

struct Choice {
    int set = 0, chapter = 0, level = 0;
};

int anim_tiles_of(const Level& level)
{
    int n = 0;
    for (int x = 0; x < level.map_w; x++)
        for (int y = 0; y < level.map_h; y++) {
            int t = level.map[x][y].tile;
            n += (t >= TILE_ONEWAY_UP && t <= TILE_ARROW_RIGHT) ||
                 (t >= TILE_TELEPORT_0 && t <= TILE_TELEPORT_3);
        }
    return n;
}

Choice busiest_level()
{
    Choice best;
    int most = -1;
    for (int s = 0; s < levelset_list.count; s++) {
        const LevelSet* set = (const LevelSet*)dl_get(&levelset_list, s);
        if (!set->chapters)
            continue;
        for (int c = 0; c < set->chapter_count; c++)
            for (int l = 0; l < set->level_count; l++) {
                int n = anim_tiles_of(set->chapters[c].levels[l]);
                if (n > most) {
                    most = n;
                    best = {s, c, l};
                }
            }
    }
    return best;
}

Choice chosen;

void start_game()
{
    bench_start();
    chosen = busiest_level();
    Config.levelset_index = chosen.set;
    Config.profile_index = 0;
    bench_quietly([] {
        if (!game_start())
            abort();
    });
}

void set_level_up()
{
    game_level_init(chosen.chapter, chosen.level);
    scene_reset();
    game.banner_state = 3;  // the chapter banner is its own cost, for eight seconds
}

// A marble that can move, selected; false when the level has none.
bool select_a_marble()
{
    for (int x = 0; x < game.level->map_w; x++)
        for (int y = 0; y < game.level->map_h; y++) {
            if (game.level->map[x][y].marble == -1)
                continue;
            marble_select(game.board_x + x * cell_w + 1, game.board_y + y * cell_h + 1);
            if (game.sel_active && game.legal_dirs)
                return true;
        }
    return game.sel_active;
}

// The marble always on its way, the fragments of a burst always in flight over the board.
void keep_busy(int* turn)
{
    if (game.level_solved || !game.sel_active) {
        set_level_up();
        select_a_marble();
    }
    game.level->limit = 1000000;  // neither moves nor time run out
    if (game.sel_active && !game.moving && game.legal_dirs) {
        for (int k = 0; k < 4; k++) {
            int dir = (*turn + k) % 4;
            if (game.legal_dirs & rules_can_bit(dir)) {
                game.pointer_action = PTR_UP + dir;
                marble_start_move();
                break;
            }
        }
        (*turn)++;
    }
    if (particles.count < FRAGMENTS)
        explode_crumble(game.board_x + cell_w * (game.level->map_w / 2),
                        game.board_y + cell_h * (game.level->map_h / 2), 4);
}

enum { BY_CHANGES = 0, WHOLE = 1, EVERY_PASS = 2 };

void erase_moving(void)
{
    board_erase_marble();
    board_erase_frame();
    panel_erase_time();
    panel_erase_status();
    particles_erase();
    banner_erase();
}

void draw_moving(void)
{
    board_draw_anim_tiles();
    board_draw_marble();
    if (!game.level_solved) {
        board_draw_frame();
        panel_draw_time();
        panel_draw_status();
        particles_draw();
        banner_draw();
    }
}

int pass(int mode)
{
    if (mode == EVERY_PASS)
        erase_moving();
    if (Config.animations)
        anim_tick(PASS_MS);
    marble_update(PASS_MS);
    frame_anim_update(PASS_MS);
    particles_update(PASS_MS);
    banner_update(PASS_MS);
    game.play_ms += PASS_MS;
    limits_clock_charge(PASS_MS);
    panel_hover();
    if (mode == EVERY_PASS)
        draw_moving();
    else
        scene_draw();
    int rects = sdl_rect_count();
    sdl_flush_rects();
    sdl_clear_rects();
    return rects;
}

void BM_GamePassMovingMarble(benchmark::State& state)
{
    start_game();
    scene_full_redraw = state.range(0) == WHOLE;
    set_level_up();
    select_a_marble();
    int turn = 0;
    long rects = 0;
    for (auto _ : state) {
        keep_busy(&turn);
        rects += pass((int)state.range(0));
    }
    state.counters["rects"] = benchmark::Counter((double)rects, benchmark::Counter::kAvgIterations);
    state.counters["tiles"] = game.anim_tile_count;
    scene_full_redraw = false;
    particles_clear();
    game_free();
}
BENCHMARK(BM_GamePassMovingMarble)->Arg(BY_CHANGES)->Arg(WHOLE)->Arg(EVERY_PASS)->Unit(benchmark::kMicrosecond);

void BM_GamePassIdle(benchmark::State& state)
{
    start_game();
    scene_full_redraw = state.range(0) == WHOLE;
    set_level_up();
    long rects = 0;
    for (auto _ : state)
        rects += pass((int)state.range(0));
    state.counters["rects"] = benchmark::Counter((double)rects, benchmark::Counter::kAvgIterations);
    state.counters["tiles"] = game.anim_tile_count;
    scene_full_redraw = false;
    game_free();
}
BENCHMARK(BM_GamePassIdle)->Arg(BY_CHANGES)->Arg(WHOLE)->Arg(EVERY_PASS)->Unit(benchmark::kMicrosecond);

}  // namespace
