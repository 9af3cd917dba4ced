// The rule book: marble movement, stops, the figure check, allowances and scores.
#include "game/rules.h"

#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <string.h>

// The one implementation of movement runs on the compact board; the functions over a
// Level load one first, so the game and the solver cannot disagree on a rule.

// The tiles a marble cannot enter, stops on or rolls over are in the header, for the
// inline legal_dirs and leg ends.

static bool valid_dir(int dir) { return dir >= DIR_UP && dir <= DIR_LEFT; }

int rules_arrow_dir(int tile)
{
    switch (tile) {
    case TILE_ARROW_UP: return DIR_UP;
    case TILE_ARROW_DOWN: return DIR_DOWN;
    case TILE_ARROW_LEFT: return DIR_LEFT;
    case TILE_ARROW_RIGHT: return DIR_RIGHT;
    default: return -1;
    }
}

bool rules_is_teleport(int tile) { return tile >= TILE_TELEPORT_0 && tile <= TILE_TELEPORT_3; }

static int clamp_int(long long v, long long lo, long long hi)
{
    return (int)(v < lo ? lo : v > hi ? hi : v);
}

static int map_cols(const Level* level) { return clamp_int(level->map_w, 0, MAP_MAX_W); }
static int map_rows(const Level* level) { return clamp_int(level->map_h, 0, MAP_MAX_H); }

static bool in_map(const Level* level, int x, int y)
{
    return x >= 0 && y >= 0 && x < map_cols(level) && y < map_rows(level);
}

// ---- The compact board ------------------------------------------------------------

static bool cell_inside(int cell)
{
    // Cells of the wall ring have no neighbour on one side; a marble is never on them.
    return cell >= RB_H && cell < RB_CELLS - RB_H;
}

static inline bool board_open(const RulesBoard* b, int cell, int dir)
{
    return b->marble[cell] == -1 && !((rules_closed_to[dir] >> b->tile[cell]) & 1u);
}

void rules_board_load(RulesBoard* b, const Level* level)
{
    memset(b, 0, sizeof(*b));  // boards compare bytewise, unused figure slots included
    memset(b->tile, TILE_WALL, sizeof(b->tile));
    memset(b->marble, -1, sizeof(b->marble));
    memset(b->hits, 0, sizeof(b->hits));
    memset(b->partner, 0, sizeof(b->partner));
    b->w = map_cols(level);
    b->h = map_rows(level);
    for (int x = 0; x < b->w; x++) {
        for (int y = 0; y < b->h; y++) {
            const Cell& c = level->map[x][y];
            int i = rules_board_cell(x, y);
            // Kinds the file format cannot produce are read as no tile at all.
            b->tile[i] = (uint8_t)(c.tile >= TILE_EMPTY && c.tile <= TILE_CRUMBLE ? c.tile
                                                                                 : TILE_EMPTY);
            b->marble[i] = (int8_t)clamp_int(c.marble, INT8_MIN, INT8_MAX);
            if (b->tile[i] == TILE_CRUMBLE)
                b->hits[i] = (uint8_t)clamp_int(c.tile_arg, 0, UINT8_MAX);
        }
    }
    for (int x = 0; x < b->w; x++) {
        for (int y = 0; y < b->h; y++) {
            int kind = b->tile[rules_board_cell(x, y)];
            int px, py;
            if (rules_is_teleport(kind) &&
                rules_teleport_partner(level, x, y, kind, &px, &py) != TELEPORT_NONE)
                b->partner[rules_board_cell(x, y)] = (uint8_t)rules_board_cell(px, py);
        }
    }
    int fig_w = clamp_int(level->fig_w, 0, FIG_MAX);
    int fig_h = clamp_int(level->fig_h, 0, FIG_MAX);
    b->fig_cols = b->w - fig_w;
    b->fig_rows = b->h - fig_h;
    b->fig_places = 0;
    for (int fx = 0; fx < fig_w; fx++) {
        for (int fy = 0; fy < fig_h; fy++) {
            int colour = level->figure[fx][fy];
            if (colour == -1)
                continue;
            b->fig_delta[b->fig_places] = (int16_t)(fx * RB_H + fy);
            b->fig_colour[b->fig_places] = (int8_t)clamp_int(colour, INT8_MIN, INT8_MAX);
            b->fig_places++;
        }
    }
}

int rules_board_walk(const RulesBoard* b, int cell, int dir, int* stop_kind)
{
    *stop_kind = 0;
    if (!cell_inside(cell) || !valid_dir(dir))
        return cell;
    int step = rules_board_step[dir];
    uint32_t closed = rules_closed_to[dir];
    uint32_t stops = rules_stops_on[dir];
    int i = cell + step;
    // The ring of walls ends every walk inside the board.
    for (;;) {
        int tile = b->tile[i];
        if (b->marble[i] != -1 || ((closed >> tile) & 1u))
            break;
        i += step;
        if ((stops >> tile) & 1u) {
            *stop_kind = tile;
            break;
        }
    }
    // A crumbling wall just beyond the end is hit, also beyond an arrow or teleport.
    if (b->tile[i] == TILE_CRUMBLE)
        *stop_kind = TILE_CRUMBLE;
    return i - step;
}

// Moves spent: the level restarts unless the figure stands.
static inline bool moves_spent(long long left, bool solved) { return left <= 0 && !solved; }

// What the end of a leg on pos does, for the whole move and the game's stops alike.
static inline void board_stop(RulesBoard* b, int pos, int dir, int kind, StopResult* s)
{
    s->next = STOP_REST;
    s->cell = pos;
    s->dir = dir;
    s->cost = rules_stop_cost(kind);
    s->crumble = CRUMBLE_NONE;
    s->crumble_cell = 0;
    s->crumble_hits = 0;
    int turn = rules_arrow_dir(kind);
    if (turn >= 0) {
        s->next = STOP_TURN;
        s->dir = turn;
    } else if (rules_is_teleport(kind)) {
        int far = b->partner[pos];
        if (far && b->marble[far] == -1) {
            s->next = STOP_JUMP;
            s->cell = far;
        } else if (far) {
            s->next = STOP_ON;
        }
        // No partner: the marble rests on the teleport.
    } else if (kind == TILE_CRUMBLE) {
        int wall = pos + rules_board_step[dir];
        if (b->tile[wall] != TILE_CRUMBLE)
            return;
        s->crumble_cell = wall;
        s->crumble_hits = b->hits[wall];
        if (b->hits[wall] > 0) {
            b->hits[wall]--;
            s->crumble = CRUMBLE_HIT;
        } else {
            b->tile[wall] = TILE_FLOOR;
            s->crumble = CRUMBLE_BROKEN;
        }
    }
}

// Nothing on the board changes while a marble travels, so a chain that begins a leg twice
// from one cell in one direction goes round for ever. Short chains, nearly all of them,
// skip the bookkeeping; from this many legs on, leg starts are remembered.
enum { CHAIN_TRACK_AFTER = 16 };

// The whole move, leg by leg, for a legal way. Kept out of the one-leg path below, so
// that the common move does not pay for the chain's frame.
__attribute__((noinline)) static int move_chain(RulesBoard* b, int cell, int dir, MoveResult* r)
{
    int colour = b->marble[cell];
    b->marble[cell] = -1;  // the moving marble does not block its own way back
    int pos = cell, legs = 0, charge = 0, before = 0, kind = 0, rolled = 0;
    StopResult stop;
    uint64_t seen[(RB_CELLS * 4 + 63) / 64];
    for (;;) {
        if (legs >= CHAIN_TRACK_AFTER) {
            if (legs == CHAIN_TRACK_AFTER)
                memset(seen, 0, sizeof(seen));
            int key = pos * 4 + dir;
            if (seen[key / 64] & (1ull << (key % 64))) {
                b->marble[cell] = (int8_t)colour;
                return MOVE_ENDLESS;
            }
            seen[key / 64] |= 1ull << (key % 64);
        }
        int leg_start = pos;
        pos = rules_board_walk(b, pos, dir, &kind);
        int span = pos > leg_start ? pos - leg_start : leg_start - pos;
        rolled += (dir == DIR_LEFT || dir == DIR_RIGHT) ? span / RB_H : span;
        legs++;
        board_stop(b, pos, dir, kind, &stop);
        before = charge;
        charge += stop.cost;
        if (stop.next == STOP_REST)
            break;
        pos = stop.cell;
        dir = stop.dir;
    }
    r->from = cell;
    r->to = pos;
    r->colour = colour;
    r->dir = dir;
    r->stop_kind = kind;
    r->legs = legs;
    r->rolled = rolled;
    r->charge = charge;
    r->charge_before_rest = before;
    r->crumble = stop.crumble;
    r->crumble_cell = stop.crumble_cell;
    r->crumble_hits = stop.crumble_hits;
    b->marble[pos] = (int8_t)colour;
    return MOVE_DONE;
}

// Most moves are one leg that ends at a wall or a marble, with no crumbling wall there.
// Such a leg is walked here, as rules_board_walk does, with the direction's step and tile
// sets known to the compiler; anything else goes to the chain. The moving marble's own
// cell lies behind the leg, so it need not be lifted.
template <int DIR>
static int move_one_way(RulesBoard* b, int cell, MoveResult* r)
{
    constexpr int step = rules_board_step[DIR];
    constexpr int stride = step > 0 ? step : -step;
    // No marble there, or a one-way tile under it that allows only the other axis.
    if (!cell_inside(cell) || b->marble[cell] == -1 ||
        !((rules_leaves_by_dir[b->tile[cell]] >> DIR) & 1u))
        return MOVE_ILLEGAL;
    const int to = rules_board_leg_end<DIR>(b, cell);
    if (to == RULES_SHUT)
        return MOVE_ILLEGAL;
    if (to == RULES_CHAIN)
        return move_chain(b, cell, DIR, r);
    int colour = b->marble[cell];
    b->marble[cell] = -1;
    b->marble[to] = (int8_t)colour;
    int rolled = (int)((unsigned)(step > 0 ? to - cell : cell - to) / stride);
    *r = MoveResult{cell, to, colour, DIR, 0, 1, rolled, 1, 0, CRUMBLE_NONE, 0, 0};
    return MOVE_DONE;
}

int rules_board_move(RulesBoard* b, int cell, int dir, MoveResult* r)
{
    // One jump to the direction's own walk.
    static int (*const by_dir[4])(RulesBoard*, int, MoveResult*) = {
        move_one_way<DIR_UP>, move_one_way<DIR_RIGHT>, move_one_way<DIR_DOWN>,
        move_one_way<DIR_LEFT>};
    return valid_dir(dir) ? by_dir[dir](b, cell, r) : MOVE_ILLEGAL;
}

int rules_board_move_chain(RulesBoard* b, int cell, int dir, MoveResult* r)
{
    return move_chain(b, cell, dir, r);
}

static inline bool figure_stands(const RulesBoard* b, int base)
{
    for (int k = 0; k < b->fig_places; k++)
        if (b->marble[base + b->fig_delta[k]] != b->fig_colour[k])
            return false;
    return true;
}

bool rules_board_figure_at(const RulesBoard* b, int at)
{
    int i = rules_board_x(at), j = rules_board_y(at);
    // Strict bounds: a figure never covers the map's last column or last row.
    if (i < 0 || j < 0 || i >= b->fig_cols || j >= b->fig_rows)
        return false;
    return figure_stands(b, at);
}

bool rules_board_figure_formed(const RulesBoard* b, int* at)
{
    for (int i = 0; i < b->fig_cols; i++) {
        for (int j = 0; j < b->fig_rows; j++) {
            int base = rules_board_cell(i, j);
            if (figure_stands(b, base)) {
                if (at)
                    *at = base;
                return true;
            }
        }
    }
    return false;
}

bool rules_move_runs_out(int32_t limit, const MoveResult* r, bool formed)
{
    // Every stop before the rest is checked with no figure formed; charges only grow, so
    // the last of them decides.
    if (r->legs > 1 && moves_spent((long long)limit - r->charge_before_rest, false))
        return true;
    return moves_spent((long long)limit - r->charge, formed);
}

// ---- The same rules over a Level ----------------------------------------------------

bool rules_cell_open(const Level* level, int x, int y, int dir)
{
    if (!in_map(level, x, y) || !valid_dir(dir))
        return false;
    RulesBoard b;
    rules_board_load(&b, level);
    return board_open(&b, rules_board_cell(x, y), dir);
}

int rules_legal_dirs(const Level* level, int x, int y)
{
    if (!in_map(level, x, y))
        return 0;
    RulesBoard b;
    rules_board_load(&b, level);
    return rules_board_legal_dirs(&b, rules_board_cell(x, y));
}

Leg rules_walk_leg(const Level* level, int x, int y, int dir)
{
    Leg leg = {x, y, 0};
    if (!in_map(level, x, y))
        return leg;
    RulesBoard b;
    rules_board_load(&b, level);
    int end = rules_board_walk(&b, rules_board_cell(x, y), dir, &leg.stop_kind);
    leg.x = rules_board_x(end);
    leg.y = rules_board_y(end);
    return leg;
}

// A wall the board's step hit, copied into the level.
static void wall_to_level(Level* level, const RulesBoard* b, int wall)
{
    Cell& c = level->map[rules_board_x(wall)][rules_board_y(wall)];
    c.tile = b->tile[wall];
    if (c.tile == TILE_CRUMBLE)
        c.tile_arg = b->hits[wall];
}

void rules_stop(Level* level, int x, int y, int dir, int stop_kind, StopResult* s)
{
    if (!in_map(level, x, y) || !valid_dir(dir)) {
        // Nowhere to go from outside the map: a rest that changes nothing.
        *s = StopResult{STOP_REST, 0, dir, rules_stop_cost(stop_kind), CRUMBLE_NONE, 0, 0};
        return;
    }
    RulesBoard b;
    rules_board_load(&b, level);
    board_stop(&b, rules_board_cell(x, y), dir, stop_kind, s);
    if (s->crumble != CRUMBLE_NONE)
        wall_to_level(level, &b, s->crumble_cell);
}

int rules_teleport_partner(const Level* level, int x, int y, int kind, int* to_x, int* to_y)
{
    if (!rules_is_teleport(kind))
        return TELEPORT_NONE;
    int cols = map_cols(level), rows = map_rows(level);
    for (int px = 0; px < cols; px++) {
        for (int py = 0; py < rows; py++) {
            if ((px == x && py == y) || level->map[px][py].tile != kind)
                continue;
            *to_x = px;
            *to_y = py;
            return level->map[px][py].marble == -1 ? TELEPORT_JUMP : TELEPORT_BLOCKED;
        }
    }
    return TELEPORT_NONE;
}

bool rules_rest_checks_figure(int stop_kind)
{
    return stop_kind == 0 || stop_kind == TILE_CRUMBLE;
}

int rules_stop_cost(int stop_kind) { return rules_is_teleport(stop_kind) ? 0 : 1; }

bool rules_charge_stop(int32_t* limit, int stop_kind, bool solved)
{
    long long left = (long long)*limit - rules_stop_cost(stop_kind);
    *limit = clamp_int(left, INT32_MIN, INT32_MAX);
    return !moves_spent(left, solved);
}

bool rules_figure_formed(const Level* level, int* at_x, int* at_y)
{
    RulesBoard b;
    rules_board_load(&b, level);
    int at;
    if (!rules_board_figure_formed(&b, &at))
        return false;
    if (at_x)
        *at_x = rules_board_x(at);
    if (at_y)
        *at_y = rules_board_y(at);
    return true;
}

int rules_move(Level* level, int x, int y, int dir, MoveResult* r)
{
    if (!in_map(level, x, y))
        return MOVE_ILLEGAL;
    RulesBoard b;
    rules_board_load(&b, level);
    int outcome = rules_board_move(&b, rules_board_cell(x, y), dir, r);
    if (outcome != MOVE_DONE)
        return outcome;
    // Only the moved marble and the wall it hit have changed.
    int32_t marble = level->map[x][y].marble;
    level->map[x][y].marble = -1;
    level->map[rules_board_x(r->to)][rules_board_y(r->to)].marble = marble;
    if (r->crumble != CRUMBLE_NONE)
        wall_to_level(level, &b, r->crumble_cell);
    return MOVE_DONE;
}

// ---- Limits and scores -------------------------------------------------------------

static int difficulty_index(int difficulty)
{
    return difficulty >= 0 && difficulty < DIFFICULTY_COUNT ? difficulty : DIFFICULTY_NORMAL;
}

int32_t rules_allowance(int limit_type, int32_t file_limit, int difficulty, int chapter_id)
{
    if (limit_type == LIMIT_TIME)
        return clamp_int((long long)file_limit * 1000 + 1000, INT32_MIN, INT32_MAX);
    static const double extra_factor[DIFFICULTY_BRAINSTORM] = {0.2, 0.1, 0.05};
    int d = difficulty_index(difficulty);
    if (d == DIFFICULTY_BRAINSTORM)
        return file_limit;
    // Double precision exactly as the rule has it: (5 - c) x limit, then x factor, ceil.
    double extra = ceil(((5.0 - (double)chapter_id) * (double)file_limit) * extra_factor[d]);
    double total = (double)file_limit + extra;
    // Saturate below INT32_MAX so that rounding up to even cannot leave the range.
    long long moves = total < INT32_MIN ? INT32_MIN
                      : total > INT32_MAX - 1 ? INT32_MAX - 1
                                              : (long long)total;
    if (moves % 2 != 0)
        moves++;
    return (int32_t)moves;
}

int rules_clock_charge(int32_t* limit, int dt)
{
    long long old = *limit;
    long long now = old - dt;
    if (now < INT32_MIN)
        now = INT32_MIN;
    int events = 0;
    if (old / 1000 != now / 1000 && old / 1000 <= 30)
        events |= CLOCK_ALARM;
    if (now < 0) {
        now = 0;
        events |= CLOCK_OUT;
    }
    *limit = (int32_t)now;
    return events;
}

LevelScore rules_level_score(int difficulty, int32_t units_left, int32_t file_limit)
{
    static const int32_t level_bonus[DIFFICULTY_COUNT] = {500, 1000, 2000, 5000};
    int d = difficulty_index(difficulty);
    long long units = units_left > 0 ? units_left : 0;
    long long move = units * 50;
    if (d == DIFFICULTY_EASY)
        move /= 2;
    else if (d == DIFFICULTY_HARD)
        move *= 2;
    else if (d == DIFFICULTY_BRAINSTORM)
        move *= 5;
    LevelScore s;
    s.level_bonus = level_bonus[d];
    s.move_bonus = clamp_int(move, INT32_MIN, INT32_MAX);
    s.score = clamp_int((long long)s.level_bonus + s.move_bonus, INT32_MIN, INT32_MAX);
    s.ratio = file_limit > 0 ? clamp_int(units * 1000 / file_limit, INT32_MIN, INT32_MAX) : 0;
    return s;
}
