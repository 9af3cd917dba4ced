// How a board state becomes a solver key and back: one byte per marble cell, identical
// marbles of one colour sorted, then the hits left in every crumbling wall.
#pragma once

#include <stdint.h>
#include <string.h>

#include <vector>

#include "game/rules.h"
#include "statestore.h"  // KEY_SLACK, key_word

// The layout of the keys of one level.
struct KeyLayout {
    int marbles = 0;                  // key bytes holding marble cells
    std::vector<int> slot_colour;     // colour of the marble in each slot
    std::vector<int> group_start;     // first slot of each colour, colours ascending,
                                      // and one past the last slot at the end
    std::vector<int> slot_group;      // each slot's colour, as its index in group_start
    std::vector<int> slot_first;      // each slot's colour's first slot
    std::vector<int> slot_last;       // and its last
    std::vector<int> crumble_cell;    // board cells of the crumbling walls, column order
    uint8_t crumble_index[RB_CELLS];  // each cell's wall number, or NO_WALL
    bool wide_walls = false;          // two bytes per wall (hits above 2), else two bits
    int wall_bytes = 0;               // key bytes holding the walls
    int key_len = 0;                  // marbles + wall_bytes
};

enum { NO_WALL = 255 };

// A wall's value in a key: 0 broken, else 1 + the further hits it takes.
enum { WALL_BROKEN = 0 };

// Lays out the keys of the board's marbles and crumbling walls.
void key_layout_init(KeyLayout* layout, const RulesBoard* board);

// The key of the board as it stands.
void key_encode(const KeyLayout& layout, const RulesBoard* board, uint8_t* key);

// Sets the board to the key's marbles and walls. old_key, when not null, is the state the
// board holds now: only its marbles are lifted, instead of clearing the whole map, and the
// walls are set only when they differ from its own. Both keys have KEY_SLACK to spare.
void key_apply(const KeyLayout& layout, const uint8_t* old_key, const uint8_t* key,
               RulesBoard* board);

// The key after a move the rules made from the state of key (board cells in result).
// key and out have eight bytes to spare after the key, which is copied a word at a time.
void key_after_move(const KeyLayout& layout, const uint8_t* key, const MoveResult& result,
                    uint8_t* out);

// The same when the moved marble's slot in key is known; returns the slot it ends in,
// among its colour's sorted cells. Inline: the search makes one for every successor.
inline int key_after_slot_move(const KeyLayout& layout, const uint8_t* key, int slot,
                               const MoveResult& result, uint8_t* out);

// The key before a move, from the key after it: the marble resting on `to` goes back to
// `from`, and the wall beyond `to` in last_dir gets its hit back when crumbled is set.
void key_before_move(const KeyLayout& layout, const uint8_t* key, int from, int to,
                     int last_dir, bool crumbled, uint8_t* out);

// A wall's value in the key, and setting it.
int key_wall(const KeyLayout& layout, const uint8_t* key, int wall);
void key_set_wall(const KeyLayout& layout, uint8_t* key, int wall, int value);

// The marble in slot s goes to cell; the others of its colour stay sorted, those it
// passes shifting by one. Returns the slot it ends in.
inline int key_move_slot(uint8_t* key, int s, int first, int last, int cell)
{
    while (s > first && key[s - 1] > cell) {
        key[s] = key[s - 1];
        s--;
    }
    while (s < last && key[s + 1] < cell) {
        key[s] = key[s + 1];
        s++;
    }
    key[s] = (uint8_t)cell;
    return s;
}
// The same with the colour's first and last slot (those of s) from the layout.
inline int key_move_slot(const KeyLayout& l, uint8_t* key, int s, int cell)
{
    return key_move_slot(key, s, l.slot_first[(size_t)s], l.slot_last[(size_t)s], cell);
}

inline int key_after_slot_move(const KeyLayout& l, const uint8_t* key, int s,
                               const MoveResult& r, uint8_t* out)
{
    for (int i = 0; i < l.key_len; i += 8)
        memcpy(out + i, key + i, 8);
    int to = key_move_slot(l, out, s, r.to);
    if (r.crumble != CRUMBLE_NONE && l.crumble_index[r.crumble_cell] != NO_WALL) {
        int value = r.crumble == CRUMBLE_BROKEN ? WALL_BROKEN : r.crumble_hits;
        key_set_wall(l, out, l.crumble_index[r.crumble_cell], value);
    }
    return to;
}

// The board step of a direction: -1 up, +1 down, +-RB_H right and left.
inline int key_board_step(int dir) { return rules_step_x(dir) * RB_H + rules_step_y(dir); }

// Keys as they are stored: each colour's sorted marbles as the rank of their set among
// the cells that colour can ever reach, and the walls' values, in bit fields of one
// number of as few bytes as it needs. Levels whose numbers would not fit 16 bytes keep
// the plain key.
class KeyPacker {
public:
    KeyPacker() = default;
    // Not copied: its decoding steps point into its own tables.
    KeyPacker(const KeyPacker&) = delete;
    KeyPacker& operator=(const KeyPacker&) = delete;

    // reach[group][cell]: a marble of that colour group can rest on the cell.
    void init(const KeyLayout& layout, const std::vector<std::vector<bool>>& reach);

    int packed_len() const { return packed_len_; }
    // Bits of a packed key that can be other than 0: every packed key, read as a number,
    // is below 2^packed_bits().
    int packed_bits() const { return packed_bits_; }

    // The stored key of a plain one; out has KEY_SLACK bytes to spare, which are zeroed.
    void pack(const uint8_t* key, uint8_t* out) const;
    // Back; packed and key have KEY_SLACK bytes to spare. Inline as far as the choice of
    // decoding: the search unpacks every state it takes from the open list.
    void unpack(const uint8_t* packed, uint8_t* key) const
    {
        if (!guessed_.empty())
            unpack_guessed(packed, key);
        else
            unpack_other(packed, key);
    }
    // The stored key of child, made from key (stored as packed) by a move whose marble
    // left slot `from` and ends in slot `to` (key_after_slot_move's): only the slots
    // between them and the walls change, so only their share is worked out again.
    void pack_after(const uint8_t* packed, const uint8_t* key, const uint8_t* child, int from,
                    int to, uint8_t* out) const;

    // Where the packed key is one number of 64 bits, a move whose marble keeps its place
    // among its colour's sorted cells, and hits no wall, changes only that marble's share
    // of the number: the search makes most successors' keys by taking the old share away
    // and adding the new one.
    bool word_keys() const { return narrow_ && !plain_; }
    // The packed key as that number (word_keys only).
    uint64_t word_of(const uint8_t* packed) const { return key_word(packed, packed_len_); }
    // Per slot, by board cell: the share of the number a marble in that slot resting on
    // that cell has, n choose (its place + 1) for the cell's number n, in its colour's
    // field. share(s)[cell] (word_keys only).
    const uint64_t* share(int slot) const { return &share_[(size_t)slot * RB_CELLS]; }
    // The number of the successor whose marble, lifted from slot s of key (lifted: the
    // key's number less that marble's share), comes to rest on cell having passed some of
    // its colour (first to last their slots); those shift by a slot, in child (a copy of
    // key), which gets the cell too. No wall may have changed.
    uint64_t word_passing(uint64_t lifted, const uint8_t* key, int s, int first, int last,
                          int cell, uint8_t* child) const
    {
        if (s > first && key[s - 1] > cell)
            return word_passing_by<-1>(lifted, key, s, first, cell, child);
        if (s < last && key[s + 1] < cell)
            return word_passing_by<1>(lifted, key, s, last, cell, child);
        child[s] = (uint8_t)cell;
        return lifted + share_[(size_t)s * RB_CELLS + (size_t)cell];
    }
    // The same where the marble is known to pass the one below it (STEP -1: cell below
    // key[s - 1]) or the one above it (STEP 1: cell above key[s + 1]), up to slot `end`
    // (first or last): the search knows which, from the test that found it passing.
    template <int STEP>
    uint64_t word_passing_by(uint64_t lifted, const uint8_t* key, int s, int end, int cell,
                             uint8_t* child) const
    {
        const uint64_t* share = share_.data();
        uint64_t v = lifted;
        // A marble passed goes from its slot to the next one over, into the place the
        // moved one left.
        do {
            const uint64_t* here = share + (size_t)s * RB_CELLS + key[s + STEP];
            child[s] = key[s + STEP];
            v += here[0] - here[STEP * RB_CELLS];
            s += STEP;
        } while (s != end && (STEP < 0 ? key[s - 1] > cell : key[s + 1] < cell));
        child[s] = (uint8_t)cell;
        return v + share[(size_t)s * RB_CELLS + (size_t)cell];
    }

private:
    typedef unsigned __int128 Wide;
    // Ranks are summed and decoded in 64 bits where the group's number of sets fits them
    // (most levels), else in 128.
    struct Group {
        int first, count;             // slots
        int shift, width;             // bit field
        uint64_t field;               // its bits, where the whole number fits 64
        bool narrow;                  // its ranks are below 2^63
        std::vector<uint8_t> number;  // per board cell: its number among the reachable
        std::vector<uint8_t> cell;    // per number: the board cell
        // [i * rows + n], rows the power of two above the reachable cells' count: n choose
        // i, saturated.
        std::vector<uint64_t> column;
        std::vector<Wide> wide_column;
        // [what is left for the two lowest places]: their cells, the lowest in the low
        // byte; empty where the colour reaches too many cells.
        std::vector<uint16_t> pair;
        // Where ranks are below 2^63: per place i above those of pair (i * guess_stride +
        // the bucket of what is left, plus one, by its top bits), a number no more than one
        // below that place's own; empty where no table that small is exact enough.
        std::vector<uint8_t> guess;
        size_t guess_stride = 0;
        int guess_bits = 0;  // bits of a bucket below the top one
    };
    void make_guess(Group* g, int cells);  // cells: those the colour reaches
    // What unpack reads of a group, in one place, where the whole number fits 64 bits
    // and every group's places above the lowest come from its guess tables (most levels).
    struct Guessed {
        const uint64_t* column;  // the group's, at its top place
        const uint8_t* guess;    // at its top place; null where no place needs it
        const uint8_t* cell;
        const uint16_t* pair;    // null where the group has none
        uint64_t field;          // 0 where the group has one set
        size_t rows, stride;
        int shift, bits, first, count, above;  // above: places found before the lowest
    };
    void make_guessed();
    void unpack_guessed(const uint8_t* packed, uint8_t* key) const;
    void unpack_other(const uint8_t* packed, uint8_t* key) const;
    // The group's places of a rank below 2^63, into its slots of key, where the whole
    // number fits 64 bits.
    void places(const Group& g, uint64_t r, uint8_t* key) const;

    const KeyLayout* layout_ = nullptr;
    bool plain_ = true;
    bool narrow_ = false;             // the whole number fits 64 bits
    int packed_len_ = 0;
    int packed_bits_ = 0;
    int wall_shift_ = 0, wall_bits_ = 0;
    // Where the whole number fits 64 bits: its bytes, the ranks' bits below the walls',
    // and the walls' bytes in a key.
    uint64_t packed_mask_ = 0, ranks_mask_ = 0, walls_mask_ = 0;
    std::vector<Group> groups_;  // one for each of the layout's colours
    std::vector<uint64_t> share_;  // [slot * RB_CELLS + cell], where word_keys
    std::vector<Guessed> guessed_;  // one per group, where they apply; else empty
};

inline void KeyPacker::pack_after(const uint8_t* packed, const uint8_t* key, const uint8_t* child,
                           int from, int to, uint8_t* out) const
{
    if (!narrow_ || plain_) {
        pack(child, out);
        return;
    }
    uint64_t v;
    memcpy(&v, packed, 8);
    v &= packed_mask_;
    const Group& g = groups_[(size_t)layout_->slot_group[(size_t)from]];
    if (g.width) {
        // Each slot's share is n choose (its place + 1): the slots from `from` to `to`
        // took new places or new cells, the others kept both.
        const size_t rows = g.cell.size();
        const uint64_t* column = g.column.data();
        const uint8_t* number = g.number.data();
        uint64_t r = v >> g.shift;
        for (int s = std::min(from, to); s <= std::max(from, to); s++) {
            const uint64_t* c = column + (size_t)(s - g.first + 1) * rows;
            r += c[number[child[s]]] - c[number[key[s]]];
        }
        v = (v & ~g.field) | ((r << g.shift) & g.field);
    }
    if (wall_bits_) {
        uint64_t walls;
        memcpy(&walls, child + layout_->marbles, 8);
        v = (v & ranks_mask_) | (walls & walls_mask_) << wall_shift_;
    }
    memcpy(out, &v, 8);
    memset(out + packed_len_, 0, KEY_SLACK);
}
