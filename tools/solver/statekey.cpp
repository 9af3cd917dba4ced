// Solver keys: marble cells grouped by colour and sorted, crumbling walls packed.
#include "statekey.h"

#include <string.h>

#include <algorithm>

#include "statestore.h"  // KEY_SLACK, key_word

void key_layout_init(KeyLayout* layout, const RulesBoard* board)
{
    KeyLayout& l = *layout;
    l = KeyLayout();
    memset(l.crumble_index, NO_WALL, sizeof(l.crumble_index));
    std::vector<int> colours;
    for (int cell = 0; cell < RB_CELLS; cell++) {
        if (board->marble[cell] != -1)
            colours.push_back(board->marble[cell]);
        // Cells ascend column by column; the map's 182 cells leave NO_WALL unused.
        if (board->tile[cell] == TILE_CRUMBLE && rules_board_x(cell) >= 0 &&
            rules_board_x(cell) < board->w && rules_board_y(cell) >= 0 &&
            rules_board_y(cell) < board->h) {
            l.crumble_index[cell] = (uint8_t)l.crumble_cell.size();
            l.crumble_cell.push_back(cell);
            if (board->hits[cell] > 2)
                l.wide_walls = true;
        }
    }
    std::sort(colours.begin(), colours.end());
    l.marbles = (int)colours.size();
    l.slot_colour = colours;
    for (int s = 0; s < l.marbles; s++)
        if (s == 0 || colours[s] != colours[s - 1])
            l.group_start.push_back(s);
    l.group_start.push_back(l.marbles);
    for (size_t g = 0; g + 1 < l.group_start.size(); g++)
        for (int s = l.group_start[g]; s < l.group_start[g + 1]; s++) {
            l.slot_group.push_back((int)g);
            l.slot_first.push_back(l.group_start[g]);
            l.slot_last.push_back(l.group_start[g + 1] - 1);
        }
    int walls = (int)l.crumble_cell.size();
    l.wall_bytes = l.wide_walls ? walls * 2 : (walls * 2 + 7) / 8;
    l.key_len = l.marbles + l.wall_bytes;
}

int key_wall(const KeyLayout& l, const uint8_t* key, int wall)
{
    const uint8_t* w = key + l.marbles;
    if (l.wide_walls)
        return w[wall * 2] | (w[wall * 2 + 1] << 8);
    return (w[wall / 4] >> ((wall % 4) * 2)) & 3;
}

void key_set_wall(const KeyLayout& l, uint8_t* key, int wall, int value)
{
    uint8_t* w = key + l.marbles;
    if (l.wide_walls) {
        w[wall * 2] = (uint8_t)value;
        w[wall * 2 + 1] = (uint8_t)(value >> 8);
        return;
    }
    int shift = (wall % 4) * 2;
    w[wall / 4] = (uint8_t)((w[wall / 4] & ~(3 << shift)) | ((value & 3) << shift));
}

void key_encode(const KeyLayout& l, const RulesBoard* board, uint8_t* key)
{
    memset(key, 0, (size_t)l.key_len);
    // Cells ascend, so every colour's slots come out sorted.
    std::vector<int> next(l.group_start.begin(), l.group_start.end() - 1);
    for (int cell = 0; cell < RB_CELLS; cell++) {
        int colour = board->marble[cell];
        if (colour == -1)
            continue;
        int g = (int)(std::lower_bound(l.slot_colour.begin(), l.slot_colour.end(), colour) -
                      l.slot_colour.begin());
        int group = (int)(std::upper_bound(l.group_start.begin(), l.group_start.end(), g) -
                          l.group_start.begin()) - 1;
        key[next[group]++] = (uint8_t)cell;
    }
    for (size_t wall = 0; wall < l.crumble_cell.size(); wall++) {
        int cell = l.crumble_cell[wall];
        int value = board->tile[cell] == TILE_CRUMBLE ? board->hits[cell] + 1 : WALL_BROKEN;
        key_set_wall(l, key, (int)wall, value);
    }
}

void key_apply(const KeyLayout& l, const uint8_t* old_key, const uint8_t* key,
               RulesBoard* board)
{
    // In locals: the board's bytes may alias the layout for all the compiler knows.
    const int n = l.marbles;
    const int* const colour = l.slot_colour.data();
    int8_t* const marble = board->marble;
    if (old_key) {
        for (int s = 0; s < n; s++)
            marble[old_key[s]] = -1;
    } else {
        memset(marble, -1, sizeof(board->marble));
    }
    for (int s = 0; s < n; s++)
        marble[key[s]] = (int8_t)colour[s];
    // Most states the search sets one after another have the same walls standing.
    if (old_key && (l.wall_bytes <= 8 ? key_word(old_key + l.marbles, l.wall_bytes) ==
                                            key_word(key + l.marbles, l.wall_bytes)
                                      : memcmp(old_key + l.marbles, key + l.marbles,
                                               (size_t)l.wall_bytes) == 0))
        return;
    for (size_t wall = 0; wall < l.crumble_cell.size(); wall++) {
        int cell = l.crumble_cell[wall];
        int value = key_wall(l, key, (int)wall);
        if (value == WALL_BROKEN) {
            board->tile[cell] = TILE_FLOOR;
        } else {
            board->tile[cell] = TILE_CRUMBLE;
            board->hits[cell] = (uint8_t)(value - 1);
        }
    }
}

// Moves the marble in slot s to cell and keeps its colour's slots sorted; returns the
// slot it ends in.
static int slot_of(const KeyLayout& l, const uint8_t* key, int cell)
{
    for (int s = 0; s < l.marbles; s++)
        if (key[s] == cell)
            return s;
    return -1;
}

void key_after_move(const KeyLayout& l, const uint8_t* key, const MoveResult& r, uint8_t* out)
{
    int s = slot_of(l, key, r.from);
    if (s < 0) {
        memcpy(out, key, (size_t)l.key_len);  // no marble there: the move was not from key
        return;
    }
    key_after_slot_move(l, key, s, r, out);
}

void key_before_move(const KeyLayout& l, const uint8_t* key, int from, int to, int last_dir,
                     bool crumbled, uint8_t* out)
{
    memcpy(out, key, (size_t)l.key_len);
    int s = slot_of(l, out, to);
    if (s >= 0)
        key_move_slot(l, out, s, from);
    if (crumbled) {
        int cell = to + key_board_step(last_dir);
        if (cell >= 0 && cell < RB_CELLS && l.crumble_index[cell] != NO_WALL) {
            int wall = l.crumble_index[cell];
            int value = key_wall(l, out, wall);
            key_set_wall(l, out, wall, value == WALL_BROKEN ? 1 : value + 1);
        }
    }
}

// The two lowest places come from one table where it is small enough to stay cached.
enum { PAIR_MAX = 4096 };

void KeyPacker::init(const KeyLayout& l, const std::vector<std::vector<bool>>& reach)
{
    layout_ = &l;
    plain_ = true;
    narrow_ = false;
    packed_len_ = l.key_len;
    packed_bits_ = 8 * l.key_len;
    groups_.clear();
    share_.clear();
    guessed_.clear();
    int bits = 0;
    bool all_narrow = true;
    const Wide top = ~(Wide)0;
    for (size_t g = 0; g + 1 < l.group_start.size(); g++) {
        Group gr;
        gr.first = l.group_start[g];
        gr.count = l.group_start[g + 1] - gr.first;
        gr.number.assign(RB_CELLS, 0);
        for (int cell = 0; cell < RB_CELLS; cell++)
            if (g < reach.size() && reach[g][(size_t)cell] && gr.cell.size() < 255) {
                gr.number[(size_t)cell] = (uint8_t)gr.cell.size();
                gr.cell.push_back((uint8_t)cell);
            }
        int n = (int)gr.cell.size(), k = gr.count;
        if (n < k)
            return;  // cannot be: the start's cells are reachable
        // choose[a * (k + 1) + i]: a choose i, saturated.
        std::vector<Wide> choose((size_t)(n + 1) * (size_t)(k + 1), 0);
        auto at = [&](int a, int i) -> Wide& {
            return choose[(size_t)a * (size_t)(k + 1) + (size_t)i];
        };
        for (int a = 0; a <= n; a++)
            for (int i = 0; i <= k && i <= a; i++) {
                Wide v = i == 0 || i == a ? 1 : at(a - 1, i - 1) + at(a - 1, i);
                if (i != 0 && i != a &&
                    (at(a - 1, i - 1) == top || at(a - 1, i) == top || v < at(a - 1, i)))
                    v = top;
                at(a, i) = v;
            }
        Wide sets = at(n, k);
        if (sets == top)
            return;
        int b = 0;
        while (b < 128 && ((Wide)1 << b) < sets)
            b++;
        gr.shift = bits;
        gr.width = b;
        gr.field = 0;
        // Ranks below 2^63 leave the saturated 2^64 - 1 above every one of them.
        gr.narrow = b <= 63;
        all_narrow = all_narrow && gr.narrow;
        bits += b;
        // Unpack quarters a column of a power-of-two length; the numbers from n on choose
        // more than any rank holds, so the padding saturates too.
        int rows = 1;
        while (rows < n + 1)
            rows *= 2;
        gr.cell.resize((size_t)rows, 0);
        gr.wide_column.assign((size_t)(k + 1) * (size_t)rows, top);
        for (int i = 0; i <= k; i++)
            for (int a = 0; a <= n; a++)
                gr.wide_column[(size_t)i * (size_t)rows + (size_t)a] = a < i ? 0 : at(a, i);
        if (k >= 2 && at(n, 2) <= PAIR_MAX) {
            gr.pair.resize((size_t)at(n, 2));
            for (int a = 1; a < n; a++)
                for (int c = 0; c < a; c++)
                    gr.pair[(size_t)at(a, 2) + (size_t)c] =
                        (uint16_t)(gr.cell[(size_t)c] | gr.cell[(size_t)a] << 8);
        }
        if (gr.narrow) {
            for (Wide c : gr.wide_column)
                gr.column.push_back(c > (Wide)UINT64_MAX ? UINT64_MAX : (uint64_t)c);
            gr.wide_column.clear();
            make_guess(&gr, n);
        }
        groups_.push_back(std::move(gr));
    }
    wall_shift_ = bits;
    wall_bits_ = (int)l.crumble_cell.size() * (l.wide_walls ? 16 : 2);
    bits += wall_bits_;
    if (bits > 128)
        return;
    plain_ = false;
    narrow_ = bits <= 64 && all_narrow;
    packed_len_ = std::max(1, (bits + 7) / 8);
    packed_bits_ = bits;
    if (narrow_) {
        packed_mask_ = bit_mask(8 * packed_len_);
        ranks_mask_ = bit_mask(wall_shift_);
        walls_mask_ = bit_mask(8 * l.wall_bytes);
        for (Group& g : groups_)
            g.field = g.width ? bit_mask(g.width) << g.shift : 0;
        share_.assign((size_t)l.marbles * RB_CELLS, 0);
        for (int s = 0; s < l.marbles; s++) {
            const Group& g = groups_[(size_t)l.slot_group[(size_t)s]];
            if (!g.width)
                continue;  // one set: every share 0
            const uint64_t* column = g.column.data() + (size_t)(s - g.first + 1) * g.cell.size();
            for (int cell = 0; cell < RB_CELLS; cell++)
                share_[(size_t)s * RB_CELLS + (size_t)cell] = column[g.number[(size_t)cell]]
                                                              << g.shift;
        }
        make_guessed();
    }
}

void KeyPacker::make_guessed()
{
    guessed_.clear();
    for (const Group& g : groups_) {
        const int lowest = g.pair.empty() ? 2 : 3;
        const int above = std::max(0, g.count - lowest + 1);
        if (above && g.guess.empty()) {
            guessed_.clear();
            return;
        }
        Guessed q;
        q.rows = g.cell.size();
        q.stride = g.guess_stride;
        q.column = g.column.data() + (size_t)g.count * q.rows;
        q.guess = above ? g.guess.data() + (size_t)g.count * q.stride : nullptr;
        q.cell = g.cell.data();
        q.pair = g.pair.empty() ? nullptr : g.pair.data();
        q.field = g.width ? g.field : 0;
        q.shift = g.width ? g.shift : 0;
        q.bits = g.guess_bits;
        q.first = g.first;
        q.count = g.count;
        q.above = above;
        guessed_.push_back(q);
    }
}

// n choose i + 1 summed over the places' numbers n, in 64 bits or in 128; the columns
// are shared with unpack, which keeps the tables few in the cache.
template <typename Num>
static inline Num rank_of(const uint8_t* key, int count, const uint8_t* number, int rows,
                          const Num* column)
{
    Num r = 0;
    for (int i = 0; i < count; i++)
        r += column[(size_t)(i + 1) * (size_t)rows + number[key[i]]];
    return r;
}

// The lowest places from what is left of a rank once the others are found: two at once
// from the pair table where the colour has one, else the last alone.
static inline void lowest_places(size_t left, int count, const uint8_t* cell,
                                 const uint16_t* pair, uint8_t* key)
{
    if (pair)
        memcpy(key, &pair[left], 2);  // little-endian, as the packed number
    else if (count >= 1)
        key[0] = cell[left];
}

// The places of a rank back, top place first: the largest n whose n choose i is no more
// than what is left, found without a branch by quartering the column, three independent
// loads a step (n choose i grows with n, and what is left after a place's n is below n
// choose i of the next place down). The lowest place is what is left itself.
template <typename Num>
static inline void places_of(Num r, int count, int rows, const Num* column,
                             const uint8_t* cell, const uint16_t* pair, uint8_t* key)
{
    const bool odd = __builtin_ctz((unsigned)rows) & 1;
    for (int i = count; i >= (pair ? 3 : 2); i--) {
        const Num* c = column + (size_t)i * (size_t)rows;
        size_t n = 0, step = (size_t)rows;
        if (odd) {
            step /= 2;
            n += c[step] <= r ? step : 0;
        }
        while (step > 1) {
            step /= 4;
            n += step * ((size_t)(c[n + step] <= r) + (size_t)(c[n + 2 * step] <= r) +
                         (size_t)(c[n + 3 * step] <= r));
        }
        r -= c[n];
        key[i - 1] = cell[n];
    }
    lowest_places((size_t)r, count, cell, pair, key);
}

// What is left of a rank, plus one, by its highest set bit and the `bits` bits below it:
// buckets of the same few per cent of their values, in which each place's n choose i
// rarely has more than one step up.
static inline size_t guess_bucket(uint64_t x, int bits)
{
    const int z = __builtin_clzll(x);
    return ((size_t)(63 - z) << bits) + (size_t)((x << z) >> (63 - bits)) - ((size_t)1 << bits);
}

// The same, up to 2^53, from the exponent and the top of the mantissa of x as a double,
// exact there: fewer steps than finding the top bit.
enum { GUESS_EXACT_BITS = 53 };
static inline size_t guess_bucket_by_double(uint64_t x, int bits)
{
    const double d = (double)(int64_t)x;
    uint64_t b;
    memcpy(&b, &d, 8);
    return (size_t)(b >> (52 - bits)) - ((size_t)1023 << bits);
}

// The smallest x in the bucket (empty buckets of small numbers give the next one's);
// UINT64_MAX past the last.
static uint64_t guess_bucket_low(size_t b, int bits)
{
    const size_t e = b >> bits;
    if (e >= 64)
        return UINT64_MAX;
    const uint64_t m = (b & (((size_t)1 << bits) - 1)) + ((uint64_t)1 << bits);
    if (e >= (size_t)bits)
        return m << (e - (size_t)bits);
    const int down = bits - (int)e;
    return (m + ((uint64_t)1 << down) - 1) >> down;
}

// The largest n whose n choose i (the column) is no more than r.
static size_t place_at_most(const uint64_t* c, int rows, uint64_t r)
{
    return (size_t)(std::upper_bound(c, c + rows, r) - c) - 1;
}

// The guess tables of a group of ranks below 2^63: the coarsest buckets in which no
// place's number can be more than one above its guess. None where that would take more
// than GUESS_MAX bytes.
enum { GUESS_MAX = 1 << 15 };

void KeyPacker::make_guess(Group* g, int cells)
{
    g->guess.clear();
    const int lowest = g->pair.empty() ? 2 : 3, rows = (int)g->cell.size();
    // What is left at a place is no more than the rank, below the colour's sets.
    if (!g->narrow || g->count < lowest)
        return;
    const uint64_t sets = g->column[(size_t)g->count * (size_t)rows + (size_t)cells];
    if (sets > (uint64_t)1 << GUESS_EXACT_BITS)
        return;
    for (int bits = 2; bits <= 8; bits++) {
        // What is left at place i is below the place's n choose i for n = cells, and below
        // the sets.
        size_t stride = 0;
        for (int i = lowest; i <= g->count; i++) {
            const uint64_t top =
                std::min(g->column[(size_t)i * (size_t)rows + (size_t)cells], sets);
            stride = std::max(stride, guess_bucket(top, bits) + 1);
        }
        if (stride * (size_t)(g->count + 1) > GUESS_MAX)
            break;
        g->guess.assign(stride * (size_t)(g->count + 1), 0);
        bool exact = true;
        for (int i = lowest; i <= g->count && exact; i++) {
            const uint64_t* c = g->column.data() + (size_t)i * (size_t)rows;
            const uint64_t top = std::min(c[cells], sets);
            for (size_t b = 0; b < stride; b++) {
                const uint64_t low = guess_bucket_low(b, bits);
                if (low > top)
                    break;
                const uint64_t high = std::min(guess_bucket_low(b + 1, bits) - 1, top);
                if (high < low)
                    continue;
                const size_t least = place_at_most(c, rows, low - 1);
                if (place_at_most(c, rows, high - 1) > least + 1) {
                    exact = false;
                    break;
                }
                g->guess[(size_t)i * stride + b] = (uint8_t)least;
            }
        }
        if (exact) {
            g->guess_stride = stride;
            g->guess_bits = bits;
            return;
        }
    }
    g->guess.clear();
}

// places_of by the guess tables: each place's number is its guess or the one above.
static inline void places_by_guess(uint64_t r, int count, int rows, const uint64_t* column,
                                   const uint8_t* cell, const uint16_t* pair,
                                   const uint8_t* guess, size_t stride, int bits, uint8_t* key)
{
    for (int i = count; i >= (pair ? 3 : 2); i--) {
        const uint64_t* c = column + (size_t)i * (size_t)rows;
        size_t n = guess[(size_t)i * stride + guess_bucket_by_double(r + 1, bits)];
        n += c[n + 1] <= r;
        r -= c[n];
        key[i - 1] = cell[n];
    }
    lowest_places((size_t)r, count, cell, pair, key);
}

inline void KeyPacker::places(const Group& g, uint64_t r, uint8_t* key) const
{
    const uint16_t* pair = g.pair.empty() ? nullptr : g.pair.data();
    if (!g.guess.empty())
        places_by_guess(r, g.count, (int)g.cell.size(), g.column.data(), g.cell.data(), pair,
                        g.guess.data(), g.guess_stride, g.guess_bits, key + g.first);
    else
        places_of(r, g.count, (int)g.cell.size(), g.column.data(), g.cell.data(), pair,
                  key + g.first);
}

void KeyPacker::pack(const uint8_t* key, uint8_t* out) const
{
    if (plain_) {
        memcpy(out, key, (size_t)packed_len_);
        memset(out + packed_len_, 0, KEY_SLACK);
        return;
    }
    const KeyLayout& l = *layout_;
    const uint8_t* walls = key + l.marbles;
    if (narrow_) {
        uint64_t v = 0;
        for (const Group& g : groups_)
            if (g.width)
                v |= rank_of(key + g.first, g.count, g.number.data(), (int)g.cell.size(),
                             g.column.data())
                     << g.shift;
        if (wall_bits_)
            v |= key_word(walls, l.wall_bytes) << wall_shift_;
        memcpy(out, &v, 8);  // the low bytes first; those past the key are 0
        memset(out + packed_len_, 0, KEY_SLACK);
        return;
    }
    Wide v = 0;
    for (const Group& g : groups_) {
        if (!g.width)
            continue;
        const int rows = (int)g.cell.size();
        Wide r = g.narrow ? (Wide)rank_of(key + g.first, g.count, g.number.data(), rows,
                                          g.column.data())
                          : rank_of(key + g.first, g.count, g.number.data(), rows,
                                    g.wide_column.data());
        v |= r << g.shift;
    }
    if (wall_bits_) {
        Wide w = key_word(walls, std::min(8, l.wall_bytes));
        if (l.wall_bytes > 8)
            w |= (Wide)key_word(walls + 8, l.wall_bytes - 8) << 64;
        v |= w << wall_shift_;
    }
    memcpy(out, &v, 16);  // more than 8 bytes long, so within the key and its slack
    memset(out + packed_len_, 0, KEY_SLACK);
}

// The places of every group by its guess tables, where guessed_ applies.
void KeyPacker::unpack_guessed(const uint8_t* packed, uint8_t* key) const
{
    uint64_t v;
    memcpy(&v, packed, 8);
    v &= packed_mask_;
    // The walls are written a word at a time: the bytes past them, in the slack, get 0.
    if (wall_bits_) {
        uint64_t w = v >> wall_shift_;
        memcpy(key + layout_->marbles, &w, 8);
    }
    // places_by_guess, with each group's tables read once: in locals, as the key's bytes
    // may alias them for all the compiler knows.
    for (const Guessed& q : guessed_) {
        uint64_t r = (v & q.field) >> q.shift;
        const uint64_t* c = q.column;
        const uint8_t* guess = q.guess;
        const uint8_t* const cell = q.cell;
        const size_t rows = q.rows, stride = q.stride;
        const int bits = q.bits;
        uint8_t* const low = key + q.first;
        for (uint8_t* k = low + q.count, *const stop = k - q.above; k != stop;) {
            size_t n = guess[guess_bucket_by_double(r + 1, bits)];
            n += c[n + 1] <= r;
            r -= c[n];
            *--k = cell[n];
            c -= rows;
            guess -= stride;
        }
        lowest_places((size_t)r, q.count, cell, q.pair, low);
    }
}

void KeyPacker::unpack_other(const uint8_t* packed, uint8_t* key) const
{
    if (plain_) {
        memcpy(key, packed, (size_t)packed_len_);
        return;
    }
    const KeyLayout& l = *layout_;
    // The walls are written a word at a time: the bytes past them, in the slack, get 0.
    if (narrow_) {
        uint64_t v = key_word(packed, packed_len_);
        if (wall_bits_) {
            uint64_t w = v >> wall_shift_;
            memcpy(key + l.marbles, &w, 8);
        }
        for (const Group& g : groups_)
            places(g, g.width ? (v & g.field) >> g.shift : 0, key);
        return;
    }
    uint64_t lo, hi;
    memcpy(&lo, packed, 8);
    hi = key_word(packed + 8, packed_len_ - 8);
    Wide v = (Wide)hi << 64 | lo;
    if (wall_bits_) {
        Wide w = v >> wall_shift_;
        memcpy(key + l.marbles, &w, 8);
        if (l.wall_bytes > 8)
            memcpy(key + l.marbles + 8, (const uint8_t*)&w + 8, 8);
    }
    for (const Group& g : groups_) {
        Wide r = 0;
        if (g.width)
            r = (v >> g.shift) & (g.width >= 128 ? ~(Wide)0 : (((Wide)1 << g.width) - 1));
        const uint16_t* pair = g.pair.empty() ? nullptr : g.pair.data();
        if (g.narrow)
            places_of((uint64_t)r, g.count, (int)g.cell.size(), g.column.data(),
                      g.cell.data(), pair, key + g.first);
        else
            places_of(r, g.count, (int)g.cell.size(), g.wide_column.data(), g.cell.data(),
                      pair, key + g.first);
    }
}
