/*
 * Finds a cheapest solution with Dijkstra's algorithm, keeping one bucket of node indexes per
 * total charge instead of a heap. States are packed into 16-byte keys; the nodes sit in one
 * growing vector and a hash table leads from a key to its index. All expansions share one board:
 * board_set writes a state onto it, each move is tried and undone there, and board_clear takes the
 * marbles off again. Once a formed state leaves its bucket, the parent links give the steps.
 */
#include "explore.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "game/rules.h"

namespace {

// A state: the marbles' cells, slot by slot (slots grouped by colour and sorted within a
// colour, so that marbles of one colour are interchangeable), then each crumbling wall's
// hits still to take plus one (0 once broken).
enum { KEY_BYTES = 16, MAX_MARBLES = 10, MAX_CRUMBLES = KEY_BYTES - MAX_MARBLES };

// All 16 bytes are compared, so bytes of unused slots must be equal in every key; they are zero in
// the start key and copied on from there.
struct Key {
    uint8_t b[KEY_BYTES];
    bool operator==(const Key& o) const { return memcmp(b, o.b, KEY_BYTES) == 0; }
};

uint64_t key_hash(const Key& k)
{
    uint64_t a, c;
    memcpy(&a, k.b, 8);
    memcpy(&c, k.b + 8, 8);
    uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (c + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    // Multiplication carries only upwards, so the low bits of h know nothing of the high input
    // bits. The shift folds higher bits down to where the table's mask looks.
    return h ^ (h >> 29);
}

struct Node {
    Key key;
    // An index stays valid when the node vector reallocates; UINT32_MAX marks the start.
    uint32_t parent;
    int16_t cost;
    uint8_t from, dir;  // the move that reached it: board cell and direction
};

// Open addressing with linear probing. A slot holds a node index plus one, so 0 means empty, and
// keys are read back from the node vector rather than stored twice.
class Table {
public:
    explicit Table(std::vector<Node>* nodes) : nodes_(nodes), slots_(1 << 12, 0) {}
    // The node's index, or -1 when the key is new (then the caller appends it and adds).
    int64_t find(const Key& k, uint64_t h) const
    {
        size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            uint32_t s = slots_[i];
            if (!s)
                return -1;
            if ((*nodes_)[s - 1].key == k)
                return s - 1;
        }
    }
    void add(uint32_t index, uint64_t h)
    {
        // At most half the slots are filled, so a probe for a new key meets an empty slot and
        // ends. With 4096 slots, index 2047 still fits and index 2048 doubles the table to 8192.
        if ((size_t)(index + 1) * 2 > slots_.size())
            grow();
        place(index, h);
    }

private:
    void place(uint32_t index, uint64_t h)
    {
        size_t mask = slots_.size() - 1;
        size_t i = h & mask;
        while (slots_[i])
            i = (i + 1) & mask;
        slots_[i] = index + 1;
    }
    void grow()
    {
        std::vector<uint32_t> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, 0);
        for (uint32_t s : old)
            if (s)
                place(s - 1, key_hash((*nodes_)[s - 1].key));
    }
    std::vector<Node>* nodes_;
    std::vector<uint32_t> slots_;
};

struct Layout {
    std::vector<int> colour;   // per slot
    std::vector<int> crumble;  // board cells of the crumbling walls
};

// Sorts each run of equal colours on its own: colours 0 0 1 with cells 40 12 30 become 12 40 30.
// Without it, two like marbles that swapped places would count as a new state.
void sort_slots(const Layout& lay, uint8_t* cells)
{
    size_t i = 0, n = lay.colour.size();
    while (i < n) {
        size_t j = i;
        while (j < n && lay.colour[j] == lay.colour[i])
            j++;
        std::sort(cells + i, cells + j);
        i = j;
    }
}

// Expects a board without marbles. Each crumbling wall is written, broken or not, because the
// board still shows the state expanded before: byte 3 gives a wall with 2 hits, byte 0 gives
// floor.
void board_set(RulesBoard* board, const Layout& lay, const Key& k)
{
    for (size_t s = 0; s < lay.colour.size(); s++)
        board->marble[k.b[s]] = (int8_t)lay.colour[s];
    for (size_t c = 0; c < lay.crumble.size(); c++) {
        uint8_t v = k.b[MAX_MARBLES + c];
        board->tile[lay.crumble[c]] = v ? TILE_CRUMBLE : TILE_FLOOR;
        board->hits[lay.crumble[c]] = v ? (uint8_t)(v - 1) : 0;
    }
}

void board_clear(RulesBoard* board, const Layout& lay, const Key& k)
{
    for (size_t s = 0; s < lay.colour.size(); s++)
        board->marble[k.b[s]] = -1;
}

// Takes the marbles from the old key and the moved cell, but the walls from the board, so it must
// run after the move and before the move is undone.
Key board_key(const RulesBoard* board, const Layout& lay, const Key& before, int from, int to)
{
    Key k = before;
    for (size_t s = 0; s < lay.colour.size(); s++)
        if (k.b[s] == from) {
            k.b[s] = (uint8_t)to;
            break;
        }
    sort_slots(lay, k.b);
    for (size_t c = 0; c < lay.crumble.size(); c++) {
        int cell = lay.crumble[c];
        k.b[MAX_MARBLES + c] =
            board->tile[cell] == TILE_CRUMBLE ? (uint8_t)(board->hits[cell] + 1) : 0;
    }
    return k;
}

}  // namespace

Exploration explore_level(const Level& level, size_t max_states)
{
    Exploration out;
    RulesBoard board;
    rules_board_load(&board, &level);
    if (rules_board_figure_formed(&board, nullptr))
        return out;
    Layout lay;
    std::vector<std::pair<int, int>> marbles;  // colour, cell
    for (int cell = 0; cell < RB_CELLS; cell++) {
        if (board.marble[cell] >= 0)
            marbles.push_back({board.marble[cell], cell});
        if (board.tile[cell] == TILE_CRUMBLE)
            lay.crumble.push_back(cell);
    }
    if (marbles.size() > MAX_MARBLES || lay.crumble.size() > MAX_CRUMBLES) {
        out.gave_up = true;
        return out;
    }
    std::sort(marbles.begin(), marbles.end());
    Key start;
    memset(start.b, 0, KEY_BYTES);
    for (size_t s = 0; s < marbles.size(); s++) {
        lay.colour.push_back(marbles[s].first);
        start.b[s] = (uint8_t)marbles[s].second;
        board.marble[marbles[s].second] = -1;
    }
    for (size_t c = 0; c < lay.crumble.size(); c++)
        start.b[MAX_MARBLES + c] = (uint8_t)(board.hits[lay.crumble[c]] + 1);

    std::vector<Node> nodes;
    Table table(&nodes);
    nodes.push_back({start, UINT32_MAX, 0, 0, 0});
    table.add(0, key_hash(start));
    std::vector<std::vector<uint32_t>> buckets(1, std::vector<uint32_t>{0});
    std::vector<uint8_t> goal(1, 0);
    int64_t found = -1;
    // Both loop limits are read afresh in each round, because expansions add buckets and entries;
    // a move of zero charge would land in the bucket being read and still be reached.
    for (size_t cost = 0; cost < buckets.size() && found < 0; cost++) {
        for (size_t bi = 0; bi < buckets[cost].size() && found < 0; bi++) {
            uint32_t id = buckets[cost][bi];
            if ((size_t)nodes[id].cost != cost)
                continue;  // reached more cheaply later
            // The goal is tested when a state is taken out, not when it is first reached: a figure
            // formed at charge 7 may still be beaten by one at 6.
            if (goal[id]) {
                found = id;
                break;
            }
            // A copy, since the node vector may reallocate while this state's moves are added.
            Key k = nodes[id].key;
            board_set(&board, lay, k);
            for (size_t s = 0; s < lay.colour.size(); s++) {
                int cell = k.b[s];
                int legal = rules_board_legal_dirs(&board, cell);
                for (int dir = 0; dir < 4; dir++) {
                    if (!(legal & rules_can_bit(dir)))
                        continue;
                    MoveResult r;
                    if (rules_board_move(&board, cell, dir, &r) != MOVE_DONE)
                        continue;
                    bool formed = rules_rest_checks_figure(r.stop_kind) &&
                                  rules_board_figure_formed(&board, nullptr);
                    Key nk = board_key(&board, lay, k, r.from, r.to);
                    rules_board_unmove(&board, &r);
                    int nc = (int)cost + r.charge;
                    uint64_t h = key_hash(nk);
                    int64_t at = table.find(nk, h);
                    if (at >= 0 && nodes[at].cost <= nc)
                        continue;
                    if (at < 0) {
                        if (nodes.size() >= max_states) {
                            out.gave_up = true;
                            out.states = nodes.size();
                            return out;
                        }
                        at = (int64_t)nodes.size();
                        nodes.push_back({nk, id, (int16_t)nc, (uint8_t)cell, (uint8_t)dir});
                        goal.push_back(formed);
                        table.add((uint32_t)at, h);
                    } else {
                        // A cheaper way to a known state keeps its index and replaces parent and
                        // cost. The entry in the dearer bucket stays behind and is skipped there
                        // because the cost no longer matches.
                        nodes[at] = {nk, id, (int16_t)nc, (uint8_t)cell, (uint8_t)dir};
                        goal[at] = goal[at] || formed;
                    }
                    if (buckets.size() <= (size_t)nc)
                        buckets.resize(nc + 1);
                    buckets[nc].push_back((uint32_t)at);
                }
            }
            board_clear(&board, lay, k);
        }
    }
    out.states = nodes.size();
    if (found < 0)
        return out;
    out.solved = true;
    out.charge = nodes[found].cost;
    for (uint32_t id = (uint32_t)found; nodes[id].parent != UINT32_MAX; id = nodes[id].parent)
        out.steps.push_back({rules_board_x(nodes[id].from), rules_board_y(nodes[id].from),
                             nodes[id].dir});
    std::reverse(out.steps.begin(), out.steps.end());
    // Replay on the level itself for the rolling distance.
    Level copy = level;
    for (const Step& s : out.steps) {
        MoveResult r;
        rules_move(&copy, s.x, s.y, s.dir, &r);
        out.rolled += r.rolled;
    }
    return out;
}

std::string explore_steps_text(const std::vector<Step>& steps)
{
    std::string text;
    for (const Step& s : steps) {
        if (!text.empty())
            text += ' ';
        // Directions 0 to 3 index the letters, so a step from 3,4 in direction 1 reads 3,4R.
        text += std::to_string(s.x) + "," + std::to_string(s.y) + "URDL"[s.dir];
    }
    return text;
}
