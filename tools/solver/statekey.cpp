// Solver keys: marble cells grouped by colour and sorted, crumbling walls packed.
#include "statekey.h"

#include <string.h>

#include <algorithm>

#include "statestore.h"  // KEY_SLACK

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
    if (old_key) {
        for (int s = 0; s < l.marbles; s++)
            board->marble[old_key[s]] = -1;
    } else {
        memset(board->marble, -1, sizeof(board->marble));
    }
    for (int s = 0; s < l.marbles; s++)
        board->marble[key[s]] = (int8_t)l.slot_colour[s];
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

// Moves the marble in slot s to cell and keeps its colour's slots sorted.
static void move_slot(const KeyLayout& l, uint8_t* key, int s, int cell)
{
    int colour = l.slot_colour[s];
    key[s] = (uint8_t)cell;
    while (s > 0 && l.slot_colour[s - 1] == colour && key[s - 1] > key[s]) {
        std::swap(key[s - 1], key[s]);
        s--;
    }
    while (s + 1 < l.marbles && l.slot_colour[s + 1] == colour && key[s + 1] < key[s]) {
        std::swap(key[s + 1], key[s]);
        s++;
    }
}

static int slot_of(const KeyLayout& l, const uint8_t* key, int cell)
{
    for (int s = 0; s < l.marbles; s++)
        if (key[s] == cell)
            return s;
    return -1;
}

void key_after_slot_move(const KeyLayout& l, const uint8_t* key, int s, const MoveResult& r,
                         uint8_t* out)
{
    for (int i = 0; i < l.key_len; i += 8)
        memcpy(out + i, key + i, 8);
    move_slot(l, out, s, r.to);
    if (r.crumble != CRUMBLE_NONE && l.crumble_index[r.crumble_cell] != NO_WALL) {
        int value = r.crumble == CRUMBLE_BROKEN ? WALL_BROKEN : r.crumble_hits;
        key_set_wall(l, out, l.crumble_index[r.crumble_cell], value);
    }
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
        move_slot(l, out, s, from);
    if (crumbled) {
        int cell = to + key_board_step(last_dir);
        if (cell >= 0 && cell < RB_CELLS && l.crumble_index[cell] != NO_WALL) {
            int wall = l.crumble_index[cell];
            int value = key_wall(l, out, wall);
            key_set_wall(l, out, wall, value == WALL_BROKEN ? 1 : value + 1);
        }
    }
}

void KeyPacker::init(const KeyLayout& l, const std::vector<std::vector<bool>>& reach)
{
    layout_ = &l;
    plain_ = true;
    packed_len_ = l.key_len;
    groups_.clear();
    int bits = 0;
    const Wide top = ~(Wide)0;
    for (size_t g = 0; g + 1 < l.group_start.size(); g++) {
        Group gr;
        gr.first = l.group_start[g];
        gr.count = l.group_start[g + 1] - gr.first;
        gr.index.assign(RB_CELLS, 255);
        for (int cell = 0; cell < RB_CELLS; cell++)
            if (g < reach.size() && reach[g][(size_t)cell] && gr.cell.size() < 255) {
                gr.index[(size_t)cell] = (uint8_t)gr.cell.size();
                gr.cell.push_back((uint8_t)cell);
            }
        int n = (int)gr.cell.size(), k = gr.count;
        if (n < k)
            return;  // cannot be: the start's cells are reachable
        gr.choose.assign((size_t)(n + 1) * (size_t)(k + 1), 0);
        for (int a = 0; a <= n; a++)
            for (int i = 0; i <= k && i <= a; i++) {
                Wide v = i == 0 || i == a ? 1 : choose(gr, a - 1, i - 1) + choose(gr, a - 1, i);
                if (i != 0 && i != a &&
                    (choose(gr, a - 1, i - 1) == top || choose(gr, a - 1, i) == top ||
                     v < choose(gr, a - 1, i)))
                    v = top;
                gr.choose[(size_t)a * (size_t)(k + 1) + (size_t)i] = v;
            }
        Wide sets = choose(gr, n, k);
        if (sets == top)
            return;
        int b = 0;
        while (b < 128 && ((Wide)1 << b) < sets)
            b++;
        gr.shift = bits;
        bits += b;
        groups_.push_back(std::move(gr));
    }
    wall_shift_ = bits;
    wall_bits_ = (int)l.crumble_cell.size() * (l.wide_walls ? 16 : 2);
    bits += wall_bits_;
    if (bits > 128)
        return;
    plain_ = false;
    packed_len_ = std::max(1, (bits + 7) / 8);
}

void KeyPacker::pack(const uint8_t* key, uint8_t* out) const
{
    if (plain_) {
        memcpy(out, key, (size_t)packed_len_);
        memset(out + packed_len_, 0, KEY_SLACK);
        return;
    }
    Wide v = 0;
    for (const Group& g : groups_) {
        Wide r = 0;
        for (int i = 0; i < g.count; i++)
            r += choose(g, g.index[key[g.first + i]], i + 1);
        v |= r << g.shift;
    }
    const KeyLayout& l = *layout_;
    for (int i = 0; i < l.wall_bytes; i++)
        v |= (Wide)key[l.marbles + i] << (wall_shift_ + 8 * i);
    memcpy(out, &v, (size_t)packed_len_);  // the low bytes first
    memset(out + packed_len_, 0, KEY_SLACK);
}

void KeyPacker::unpack(const uint8_t* packed, uint8_t* key) const
{
    if (plain_) {
        memcpy(key, packed, (size_t)packed_len_);
        return;
    }
    Wide v = 0;
    memcpy(&v, packed, (size_t)packed_len_);
    const KeyLayout& l = *layout_;
    Wide wall = v >> wall_shift_;
    for (int i = 0; i < l.wall_bytes; i++)
        key[l.marbles + i] = (uint8_t)(wall >> (8 * i));
    for (size_t gi = 0; gi < groups_.size(); gi++) {
        const Group& g = groups_[gi];
        int next = gi + 1 < groups_.size() ? groups_[gi + 1].shift : wall_shift_;
        int width = next - g.shift;
        Wide r = (v >> g.shift) & (width >= 128 ? ~(Wide)0 : (((Wide)1 << width) - 1));
        // The largest n with n choose i no more than what is left, place by place down,
        // found by halving: n choose i grows with n, and i - 1 choose i is 0.
        int n = (int)g.cell.size() - 1;
        for (int i = g.count; i >= 1; i--) {
            int lo = i - 1, hi = n;
            while (lo < hi) {
                int mid = (lo + hi + 1) / 2;
                if (choose(g, mid, i) > r)
                    hi = mid - 1;
                else
                    lo = mid;
            }
            n = lo;
            r -= choose(g, n, i);
            key[g.first + i - 1] = g.cell[(size_t)n];
            n--;
        }
    }
}
