// The solver on small fuzzed levels: A* and breadth-first agree, and every solution
// replays through the rule book to the figure with the charges it claims.
#include <string.h>

#include "game/rules.h"
#include "search.h"

#include "common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_quiet();
    return 0;
}

// Tiles a fuzzed cell may hold.
static const int tiles[] = {TILE_FLOOR,       TILE_FLOOR,        TILE_FLOOR,      TILE_WALL,
                            TILE_WALL,        TILE_ONEWAY_UP,    TILE_ONEWAY_LEFT, TILE_ARROW_DOWN,
                            TILE_ARROW_RIGHT, TILE_TELEPORT_0,   TILE_TELEPORT_0, TILE_CRUMBLE,
                            TILE_EMPTY,       TILE_ONEWAY_RIGHT, TILE_ARROW_UP,   TILE_TELEPORT_1};

static bool build_level(const uint8_t* data, size_t size, Level* lv)
{
    if (size < 3)
        return false;
    memset(lv, 0, sizeof(*lv));
    lv->map_w = 4 + data[0] % 3;
    lv->map_h = 4 + data[1] % 3;
    lv->fig_w = 2;
    lv->fig_h = 1 + data[2] % 2;
    lv->limit = 100;
    for (int x = 0; x < FIG_MAX; x++)
        for (int y = 0; y < FIG_MAX; y++)
            lv->figure[x][y] = -1;
    for (int x = 0; x < MAP_MAX_W; x++)
        for (int y = 0; y < MAP_MAX_H; y++)
            lv->map[x][y] = Cell{-1, TILE_WALL, 0};
    size_t at = 3;
    int marbles = 0;
    for (int x = 0; x < lv->map_w; x++) {
        for (int y = 0; y < lv->map_h; y++) {
            uint8_t b = at < size ? data[at++] : 0;
            Cell& c = lv->map[x][y];
            c.tile = tiles[b & 15];
            c.tile_arg = c.tile == TILE_CRUMBLE ? (b >> 4) % 3 : 0;
            if ((b >> 4) >= 13 && c.tile != TILE_WALL && c.tile != TILE_CRUMBLE && marbles < 4) {
                c.marble = (b >> 4) - 13;  // colours 0..2
                marbles++;
            }
        }
    }
    for (int x = 0; x < lv->fig_w; x++)
        for (int y = 0; y < lv->fig_h; y++) {
            uint8_t b = at < size ? data[at++] : 0;
            lv->figure[x][y] = b % 4 == 3 ? -1 : b % 3;
        }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Level lv;
    if (!build_level(data, size, &lv))
        return 0;
    SolveOptions options;
    options.max_states = 20000;
    // Past its store A* goes on in bounded memory, which on a deep or unsolvable level
    // takes longer than a fuzzer waits: such a level is left unanswered.
    options.seconds = 2;
    options.algo = ALGO_ASTAR;
    SolveResult astar = solve_level(&lv, options);
    options.algo = ALGO_BFS;
    SolveResult bfs = solve_level(&lv, options);
    for (const SolveResult* r : {&astar, &bfs})
        if (r->outcome == SOLVE_GAVE_UP || r->outcome == SOLVE_TIMED_OUT)
            return 0;
    FUZZ_CHECK(astar.outcome == bfs.outcome);
    if (astar.outcome != SOLVE_FOUND)
        return 0;
    FUZZ_CHECK(astar.optimal == bfs.optimal);
    for (const SolveResult* r : {&astar, &bfs}) {
        RulesBoard board;
        rules_board_load(&board, &lv);
        int charges = 0;
        bool formed = false;  // the game checks the figure only when a marble rests
        for (const SolveStep& step : r->steps) {
            FUZZ_CHECK(!formed);
            MoveResult m;
            int cell = rules_board_cell(step.x, step.y);
            FUZZ_CHECK(rules_board_move(&board, cell, step.dir, &m) == MOVE_DONE);
            charges += m.charge;
            int at;
            formed = rules_rest_checks_figure(m.stop_kind) && rules_board_figure_formed(&board, &at);
        }
        if (!r->steps.empty())
            FUZZ_CHECK(formed);
        FUZZ_CHECK(charges == r->optimal);
    }
    return 0;
}
