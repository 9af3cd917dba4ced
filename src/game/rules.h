// The rule book: where a marble may go, where a leg ends, what a stop does, when the
// figure is formed, and the allowance and score of a level. Pure: no SDL, no drawing,
// no sound, no globals. The game's marble code and the solver both play by it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "leveldata/levelset.h"

// How fast a rolling marble goes: 3/20 = 0.15 pixels per millisecond over cells of 32
// pixels. The game moves its marble by it; the solver's rolling-time check counts by it.
enum { RULES_CELL_PIXELS = 32, MARBLE_SPEED_NUM = 3, MARBLE_SPEED_DEN = 20 };

// Direction of a leg (move_dir).
enum { DIR_UP = 0, DIR_RIGHT = 1, DIR_DOWN = 2, DIR_LEFT = 3 };

// Directions a resting marble may take (legal_dirs), a bit set.
enum { CAN_LEFT = 1, CAN_RIGHT = 2, CAN_UP = 4, CAN_DOWN = 8 };

// Why a leg ends (stop_kind): 0 a plain stop, the arrow (6..9) or teleport (11..14) kind
// it stopped on, or TILE_CRUMBLE (15) when a crumbling wall lies just beyond its end.

// What a hit does to the cell beyond a stop.
enum { CRUMBLE_NONE = 0, CRUMBLE_HIT = 1, CRUMBLE_BROKEN = 2 };

// Where a teleport sends a marble.
enum { TELEPORT_NONE = 0, TELEPORT_JUMP = 1, TELEPORT_BLOCKED = 2 };

// Outcome of one whole player move.
enum { MOVE_DONE = 0, MOVE_ILLEGAL = 1, MOVE_ENDLESS = 2 };

// The step of a direction; 0 for anything that is not one.
inline int rules_step_x(int dir) { return dir == DIR_RIGHT ? 1 : dir == DIR_LEFT ? -1 : 0; }
inline int rules_step_y(int dir) { return dir == DIR_DOWN ? 1 : dir == DIR_UP ? -1 : 0; }

// The CAN_* bit of a direction; 0 for anything that is not one. Inline, for the loops
// that test a legal_dirs set before trying each way.
inline constexpr int rules_can_bits[4] = {CAN_UP, CAN_RIGHT, CAN_DOWN, CAN_LEFT};
constexpr int rules_can_bit(int dir)
{
    return dir >= DIR_UP && dir <= DIR_LEFT ? rules_can_bits[dir] : 0;
}

// A CAN_* set as the same ways in bits by direction (1 << DIR_*), for loops that try
// them in direction order by their lowest bit.
constexpr uint8_t rules_dir_bits_of(int can)
{
    uint8_t ways = 0;
    for (int dir = DIR_UP; dir <= DIR_LEFT; dir++)
        if (can & rules_can_bit(dir))
            ways |= (uint8_t)(1u << dir);
    return ways;
}
inline constexpr uint8_t rules_ways_by_dir[16] = {
    rules_dir_bits_of(0),  rules_dir_bits_of(1),  rules_dir_bits_of(2),  rules_dir_bits_of(3),
    rules_dir_bits_of(4),  rules_dir_bits_of(5),  rules_dir_bits_of(6),  rules_dir_bits_of(7),
    rules_dir_bits_of(8),  rules_dir_bits_of(9),  rules_dir_bits_of(10), rules_dir_bits_of(11),
    rules_dir_bits_of(12), rules_dir_bits_of(13), rules_dir_bits_of(14), rules_dir_bits_of(15),
};

// The direction an arrow tile sends a marble, or -1 when the tile is no arrow.
int rules_arrow_dir(int tile);

// Whether the tile is one of the four teleport kinds.
bool rules_is_teleport(int tile);

// ---- Leg by leg, on the game's working copy of the level --------------------------
// Cells outside the map (columns 0..map_w-1, rows 0..map_h-1) count as walls, and no
// function reads outside the 13 x 14 map. The marble being moved is expected out of the
// map (the game lifts the selected marble), so its own cell does not block it.

// Is cell (x, y) open to a marble moving in dir: no wall or crumbling wall, no marble,
// and a tile that may be entered in that direction.
bool rules_cell_open(const Level* level, int x, int y, int dir);

// The CAN_* set of a marble resting at (x, y): only the four neighbours count, and a
// one-way tile under the marble allows only its own axis.
int rules_legal_dirs(const Level* level, int x, int y);

// Where one leg from (x, y) in dir ends: the cell the marble stops on and why.
struct Leg {
    int x, y;       // the cell the marble stops on; (x, y) itself for a leg of length 0
    int stop_kind;  // 0, an arrow or teleport kind, or TILE_CRUMBLE
};
Leg rules_walk_leg(const Level* level, int x, int y, int dir);

// The partner of the teleport of the given kind at (x, y): the first other cell of that
// kind, column by column. TELEPORT_NONE when there is none (the marble rests);
// TELEPORT_JUMP when it is free, TELEPORT_BLOCKED when a marble holds it (the marble
// goes on from (x, y)). *to_x, *to_y get the partner's cell unless TELEPORT_NONE.
int rules_teleport_partner(const Level* level, int x, int y, int kind, int* to_x, int* to_y);

// Does a stop of this kind bring the marble to rest with a figure check (0 and 15)?
bool rules_rest_checks_figure(int stop_kind);

// Moves a stop costs in a moves-limited set: one, except a stop on a teleport.
int rules_stop_cost(int stop_kind);

// Charges one stop to a moves-limited allowance; false when the moves are used up and
// the figure is not formed (the game restarts the level then). The game's marble code
// calls it at every stop.
bool rules_charge_stop(int32_t* limit, int stop_kind, bool solved);

// Is the figure formed: some offset, with the figure never covering the last column or
// row, where every place that asks for a colour holds a marble of it. Offsets are tried
// column offset outer, row offset inner; the first match goes to *at_x, *at_y (either may
// be null).
bool rules_figure_formed(const Level* level, int* at_x, int* at_y);

// ---- Whole moves, on a compact board ----------------------------------------------
// The board is the map with a ring of walls around it, one byte per cell and field,
// cells numbered column by column: a step is +-1 vertically and +-RB_H sideways, and a
// walk needs no bounds checks. The solver keeps one and sets marbles on it directly.

enum {
    RB_W = MAP_MAX_W + 2,  // columns with the wall ring
    RB_H = MAP_MAX_H + 2,  // rows with the wall ring
    RB_CELLS = RB_W * RB_H,
    RB_FIG_MAX = FIG_MAX * FIG_MAX,
};

struct RulesBoard {
    int w, h;                     // map size in use
    uint8_t tile[RB_CELLS];       // TILE_*; walls outside the map
    int8_t marble[RB_CELLS];      // colour, or -1 for none
    uint8_t hits[RB_CELLS];       // crumbling walls: further hits they absorb
    uint8_t partner[RB_CELLS];    // teleports: cell of their partner, 0 for none
    int fig_cols, fig_rows;       // figure offsets to try in each direction (may be <= 0)
    int fig_places;               // figure places that ask for a colour
    int16_t fig_delta[RB_FIG_MAX];   // each place's cell relative to the offset's cell
    int8_t fig_colour[RB_FIG_MAX];   // and the colour it asks for
};

// The step to the next cell in each direction (DIR_*).
inline constexpr int rules_board_step[4] = {-1, RB_H, 1, -RB_H};

// A tile kind as a bit of a set of kinds.
constexpr uint32_t rules_tile_bit(int tile) { return 1u << tile; }

// Tiles a marble moving in each direction cannot enter: walls, crumbling walls, one-way
// tiles that do not point its way and the arrow that points against it.
inline constexpr uint32_t rules_oneway_tiles =
    rules_tile_bit(TILE_ONEWAY_UP) | rules_tile_bit(TILE_ONEWAY_DOWN) |
    rules_tile_bit(TILE_ONEWAY_LEFT) | rules_tile_bit(TILE_ONEWAY_RIGHT);
inline constexpr uint32_t rules_solid_tiles =
    rules_tile_bit(TILE_WALL) | rules_tile_bit(TILE_CRUMBLE);
inline constexpr uint32_t rules_closed_to[4] = {
    rules_solid_tiles | (rules_oneway_tiles & ~rules_tile_bit(TILE_ONEWAY_UP)) |
        rules_tile_bit(TILE_ARROW_DOWN),
    rules_solid_tiles | (rules_oneway_tiles & ~rules_tile_bit(TILE_ONEWAY_RIGHT)) |
        rules_tile_bit(TILE_ARROW_LEFT),
    rules_solid_tiles | (rules_oneway_tiles & ~rules_tile_bit(TILE_ONEWAY_DOWN)) |
        rules_tile_bit(TILE_ARROW_UP),
    rules_solid_tiles | (rules_oneway_tiles & ~rules_tile_bit(TILE_ONEWAY_LEFT)) |
        rules_tile_bit(TILE_ARROW_RIGHT),
};

// Tiles a marble moving in each direction stops on: teleports, and arrows that do not
// point its way.
inline constexpr uint32_t rules_teleport_tiles =
    rules_tile_bit(TILE_TELEPORT_0) | rules_tile_bit(TILE_TELEPORT_1) |
    rules_tile_bit(TILE_TELEPORT_2) | rules_tile_bit(TILE_TELEPORT_3);
inline constexpr uint32_t rules_arrow_tiles =
    rules_tile_bit(TILE_ARROW_UP) | rules_tile_bit(TILE_ARROW_DOWN) |
    rules_tile_bit(TILE_ARROW_LEFT) | rules_tile_bit(TILE_ARROW_RIGHT);
inline constexpr uint32_t rules_stops_on[4] = {
    rules_teleport_tiles | (rules_arrow_tiles & ~rules_tile_bit(TILE_ARROW_UP)),
    rules_teleport_tiles | (rules_arrow_tiles & ~rules_tile_bit(TILE_ARROW_RIGHT)),
    rules_teleport_tiles | (rules_arrow_tiles & ~rules_tile_bit(TILE_ARROW_DOWN)),
    rules_teleport_tiles | (rules_arrow_tiles & ~rules_tile_bit(TILE_ARROW_LEFT)),
};

// Tiles a marble moving in each direction rolls over without stopping.
inline constexpr uint32_t rules_rolls_over[4] = {
    ~(rules_closed_to[0] | rules_stops_on[0]),
    ~(rules_closed_to[1] | rules_stops_on[1]),
    ~(rules_closed_to[2] | rules_stops_on[2]),
    ~(rules_closed_to[3] | rules_stops_on[3]),
};

// The ways into and out of each tile kind as CAN_* sets, for the inline legal_dirs.
struct RulesTileWays {
    uint8_t into[TILE_CRUMBLE + 1];    // directions a marble may enter the tile in
    uint8_t out_of[TILE_CRUMBLE + 1];  // directions a marble resting on it may leave in
};

constexpr RulesTileWays rules_tile_ways_of_kinds()
{
    RulesTileWays ways{};
    for (int tile = 0; tile <= TILE_CRUMBLE; tile++) {
        for (int dir = DIR_UP; dir <= DIR_LEFT; dir++)
            if (!((rules_closed_to[dir] >> tile) & 1u))
                ways.into[tile] |= (uint8_t)rules_can_bit(dir);
        // A marble resting on a one-way tile may leave only along the tile's axis.
        ways.out_of[tile] = tile == TILE_ONEWAY_UP || tile == TILE_ONEWAY_DOWN ? CAN_UP | CAN_DOWN
                            : tile == TILE_ONEWAY_LEFT || tile == TILE_ONEWAY_RIGHT
                                ? CAN_LEFT | CAN_RIGHT
                                : CAN_UP | CAN_RIGHT | CAN_DOWN | CAN_LEFT;
    }
    return ways;
}

inline constexpr RulesTileWays rules_tile_ways = rules_tile_ways_of_kinds();

// The cell number of map cell (x, y), and back.
inline int rules_board_cell(int x, int y) { return (x + 1) * RB_H + (y + 1); }
inline int rules_board_x(int cell) { return cell / RB_H - 1; }
inline int rules_board_y(int cell) { return cell % RB_H - 1; }

// One whole player move: every leg from the first until the marble rests.
struct MoveResult {
    int from, to;            // cells where the move began and where the marble rests
    int colour;              // the marble moved
    int dir;                 // direction of the last leg
    int stop_kind;           // why the last leg ended: 0, 15, or a teleport with no partner
    int legs;                // legs run, those of length 0 included
    int rolled;              // cells rolled over on those legs (a teleport's jump is not rolling)
    int charge;              // moves the whole chain costs in a moves-limited set
    int charge_before_rest;  // of those, the ones charged before the last stop
    int crumble;             // CRUMBLE_* done to the wall beyond the rest
    int crumble_cell;        // that wall's cell, when crumble is not CRUMBLE_NONE
    int crumble_hits;        // its hits before the hit, for taking the move back
};

// Copies the level's map, tiles, crumbling walls, teleport partners and figure.
void rules_board_load(RulesBoard* board, const Level* level);

// The CAN_* set of a marble resting on the cell, as rules_legal_dirs. Inline and without
// branches: the solver asks it for every marble of every state it expands.
inline int rules_board_legal_dirs(const RulesBoard* board, int cell)
{
    // Cells of the wall ring have no neighbour on one side; a marble is never on them.
    if (cell < RB_H || cell >= RB_CELLS - RB_H)
        return 0;
    const uint8_t* tile = board->tile + cell;
    const int8_t* marble = board->marble + cell;
    int dirs = 0;
    for (int dir = DIR_UP; dir <= DIR_LEFT; dir++) {
        // Only the neighbour counts: what lies beyond it does not.
        int step = rules_board_step[dir];
        int free = marble[step] == -1 ? rules_can_bit(dir) : 0;
        dirs |= rules_tile_ways.into[tile[step]] & free;
    }
    return dirs & rules_tile_ways.out_of[*tile];
}

// How the move of the marble resting on the cell in DIR ends as far as its first leg
// tells: RULES_SHUT when the neighbour blocks the way; RULES_CHAIN when the leg ends on
// a tile that sends the marble on, or with a crumbling wall beyond (rules_board_move
// plays those); else the cell it rests on, the whole move one leg that changes nothing
// but the marble. The marble's own tile is not asked: a one-way tile under it may shut
// the way (rules_leaves_by_dir). Reads the board only.
enum { RULES_SHUT = -1, RULES_CHAIN = -2 };
template <int DIR>
inline int rules_board_leg_end(const RulesBoard* board, int cell)
{
    constexpr int step = rules_board_step[DIR];
    constexpr uint32_t passes = rules_rolls_over[DIR], closed = rules_closed_to[DIR];
    const ptrdiff_t first = cell + step;  // a wide index folds the steps into addresses
    ptrdiff_t i = first;
    // The ring of walls ends every walk inside the board.
    while (board->marble[i] == -1 && ((passes >> board->tile[i]) & 1u))
        i += step;
    const int tile = board->tile[i];
    const bool blocked = board->marble[i] != -1 || ((closed >> tile) & 1u);
    if (blocked && i == first)
        return RULES_SHUT;  // only the neighbour counts for a legal way
    if (!blocked || tile == TILE_CRUMBLE)
        return RULES_CHAIN;
    return (int)(i - step);
}

// Per tile kind: the ways a marble resting on it may leave in, in bits by direction.
inline constexpr uint8_t rules_leaves_by_dir[TILE_CRUMBLE + 1] = {
#define RULES_LEAVES(t) rules_dir_bits_of(rules_tile_ways.out_of[t])
    RULES_LEAVES(0),  RULES_LEAVES(1),  RULES_LEAVES(2),  RULES_LEAVES(3),
    RULES_LEAVES(4),  RULES_LEAVES(5),  RULES_LEAVES(6),  RULES_LEAVES(7),
    RULES_LEAVES(8),  RULES_LEAVES(9),  RULES_LEAVES(10), RULES_LEAVES(11),
    RULES_LEAVES(12), RULES_LEAVES(13), RULES_LEAVES(14), RULES_LEAVES(15),
#undef RULES_LEAVES
};

// Every way of a marble resting on the cell (inside the wall ring), in one pass: the
// legal ones in bits by direction (rules_board_legal_dirs' set, as rules_ways_by_dir
// gives it), and per legal direction its rules_board_leg_end. Inline: the solver asks it
// for every marble of every state it expands, and most moves need nothing more.
struct RulesWays {
    unsigned ways;  // 1 << DIR_* for each legal way
    int end[4];     // per legal direction: the rest, or RULES_CHAIN
};
inline void rules_board_ways(const RulesBoard* board, int cell, RulesWays* w)
{
    w->end[DIR_UP] = rules_board_leg_end<DIR_UP>(board, cell);
    w->end[DIR_RIGHT] = rules_board_leg_end<DIR_RIGHT>(board, cell);
    w->end[DIR_DOWN] = rules_board_leg_end<DIR_DOWN>(board, cell);
    w->end[DIR_LEFT] = rules_board_leg_end<DIR_LEFT>(board, cell);
    unsigned open = 0;
    for (int dir = DIR_UP; dir <= DIR_LEFT; dir++)
        open |= (unsigned)(w->end[dir] != RULES_SHUT) << dir;
    w->ways = open & rules_leaves_by_dir[board->tile[cell]];
}

// One leg from the cell: returns the cell the marble stops on, *stop_kind why.
int rules_board_walk(const RulesBoard* board, int cell, int dir, int* stop_kind);

// Plays a player move: the marble on the cell goes in dir (which must be legal for it)
// through arrows and teleports until it rests, hitting a crumbling wall at the end.
// MOVE_ILLEGAL (no marble there or dir not legal) and MOVE_ENDLESS (the chain would
// never end, as in a ring of arrows) leave the board as it was.
int rules_board_move(RulesBoard* board, int cell, int dir, MoveResult* result);

// The same for a way whose rules_board_leg_end is RULES_CHAIN, known legal: its first
// leg is not looked at again before the chain is played. MOVE_DONE or MOVE_ENDLESS.
int rules_board_move_chain(RulesBoard* board, int cell, int dir, MoveResult* result);

// Takes back a move rules_board_move made (MOVE_DONE), wall included.
inline void rules_board_unmove(RulesBoard* board, const MoveResult* result)
{
    if (result->crumble != CRUMBLE_NONE) {
        board->tile[result->crumble_cell] = TILE_CRUMBLE;
        board->hits[result->crumble_cell] = (uint8_t)result->crumble_hits;
    }
    board->marble[result->to] = -1;
    board->marble[result->from] = (int8_t)result->colour;
}

// The figure check on the board, as rules_figure_formed; *at is the offset's cell.
bool rules_board_figure_formed(const RulesBoard* board, int* at);

// Does the figure stand with its top-left place on this cell (an allowed offset)? A
// solver that keeps its marbles' cells tries only the offsets a marble of the first
// place's colour (fig_colour[0] at fig_delta[0]) allows, instead of every offset.
bool rules_board_figure_at(const RulesBoard* board, int at);

// Would the game restart a moves-limited level during this move, with limit moves left
// before it? formed: the figure stands at the rest (only a rest with a figure check can
// form it). The same as charging every stop with rules_charge_stop.
bool rules_move_runs_out(int32_t limit, const MoveResult* result, bool formed);

// The same move on the level itself: the board rules, with the level's marble and
// crumbling wall changed as the move leaves them. Cells in *result are board cells.
int rules_move(Level* level, int x, int y, int dir, MoveResult* result);

// ---- What a stop does ----------------------------------------------------------------
// The one step between legs: the whole move above takes it on its board after every
// leg, and the game's marble code takes it here when a leg it animated has ended.

// What comes after a stop.
enum {
    STOP_REST = 0,  // the move is over: a plain stop, a wall hit, a teleport with no partner
    STOP_TURN = 1,  // an arrow sends the marble on in its direction
    STOP_JUMP = 2,  // the teleport put the marble on its free partner; on the same way
    STOP_ON = 3,    // the teleport's partner is taken; on the same way from the near one
};

struct StopResult {
    int next;          // STOP_*
    int cell;          // board cell of the marble now: its rest, or where the next leg begins
    int dir;           // the next leg's direction; at a rest, the last leg's
    int cost;          // moves the stop costs in a moves-limited set
    int crumble;       // CRUMBLE_* done to the wall beyond a rest
    int crumble_cell;  // that wall's cell, when crumble is not CRUMBLE_NONE
    int crumble_hits;  // its hits before the hit, for taking the move back
};

// A leg in dir ended on (x, y) for the reason stop_kind (as rules_walk_leg gave it, the
// moving marble lifted): what happens next and what it costs. A crumbling wall beyond a
// rest is hit in the level. Called by the marble code when a leg ends.
void rules_stop(Level* level, int x, int y, int dir, int stop_kind, StopResult* result);

// ---- Limits and scores -------------------------------------------------------------

// The allowance a level starts with: limit_type 0 gives milliseconds (the file's seconds
// and one more), 1 gives moves with the difficulty's extra for the chapter (0-based),
// rounded up to even; Brainstorm keeps the file's moves. Difficulties outside 0..3 count
// as Normal. Saturates at the 32-bit range.
int32_t rules_allowance(int limit_type, int32_t file_limit, int difficulty, int chapter_id);

// What a pass's clock charge brings.
enum { CLOCK_ALARM = 1, CLOCK_OUT = 2 };

// Charges dt milliseconds to a time-limited allowance. CLOCK_ALARM at each change of the
// whole seconds left while 30 or fewer were left; CLOCK_OUT when time ran out (the
// allowance is then 0 and the level starts again).
int rules_clock_charge(int32_t* limit, int dt);

struct LevelScore {
    int32_t level_bonus;  // by difficulty
    int32_t move_bonus;   // per unit left, by difficulty
    int32_t score;        // the two together, what the profile is given
    int32_t ratio;        // units left x 1000 / the file's limit; 0 for a limit <= 0
};

// The score of a first solution with units_left (moves, or milliseconds) of the
// allowance left. Units below 0 count as none; 64-bit sums saturate at the 32-bit range.
LevelScore rules_level_score(int difficulty, int32_t units_left, int32_t file_limit);
