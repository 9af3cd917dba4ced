// Packed keys: every key comes back from its packed bytes, and those bytes are the ranks
// and wall values in the fields they have always had, whether the number fits 64 bits,
// 128, or the key stays plain.
#include "statekey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "levels.h"
#include "statestore.h"

namespace {

typedef unsigned __int128 Wide;

enum Reach { ALL_CELLS, INSIDE, FIRST_ON_ITS_STARTS };
enum Fits { IN_64, IN_128, PLAIN };

struct PackCase {
    const char* name;
    std::vector<int> marbles;  // per colour
    int walls;                 // crumbling walls
    int wide_hits;             // hits given to every wall when above 2, else 0
    Reach reach;
    Fits fits;
};

const PackCase pack_cases[] = {
    {"two_colours", {3, 2}, 0, 0, INSIDE, IN_64},
    {"crumbling_walls", {2, 2, 1}, 3, 0, INSIDE, IN_64},
    {"wide_wall", {2, 1}, 1, 5, INSIDE, IN_64},
    {"a_colour_with_one_set", {3, 2}, 2, 0, FIRST_ON_ITS_STARTS, IN_64},
    {"colours_within_64_number_beyond", {3, 3, 3, 3}, 0, 0, ALL_CELLS, IN_128},
    {"one_colour_beyond_64", {14}, 2, 0, ALL_CELLS, IN_128},
    {"one_colour_beyond_64_on_few_cells", {40}, 0, 0, INSIDE, IN_128},
    {"walls_beyond_eight_bytes", {2}, 5, 4, INSIDE, IN_128},
    {"plain", {20, 20}, 1, 0, ALL_CELLS, PLAIN},
    {"one_colour_of_seven", {7}, 1, 0, INSIDE, IN_64},
    {"too_many_cells_for_pairs", {5}, 0, 0, ALL_CELLS, IN_64},
    {"ranks_past_2_to_53", {16}, 0, 0, INSIDE, IN_64},
};

// A closed 12 x 10 map: marbles from the top left, crumbling walls from the bottom right.
RulesBoard board_of(const PackCase& c)
{
    const int w = 12, h = 10;
    std::vector<std::string> rows((size_t)h, std::string((size_t)w, ' '));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                rows[(size_t)y][(size_t)x] = 'a';
    int at = 0;
    for (size_t colour = 0; colour < c.marbles.size(); colour++)
        for (int m = 0; m < c.marbles[colour]; m++, at++)
            rows[(size_t)(1 + at / (w - 2))][(size_t)(1 + at % (w - 2))] = (char)('0' + colour);
    for (int k = 0; k < c.walls; k++)
        rows[(size_t)(h - 2)][(size_t)(w - 2 - k)] = (char)('A' + k % 3);
    Level lv = solver_level(rows, {"0"});
    RulesBoard b;
    rules_board_load(&b, &lv);
    if (c.wide_hits)
        for (int cell = 0; cell < RB_CELLS; cell++)
            if (b.tile[cell] == TILE_CRUMBLE)
                b.hits[cell] = (uint8_t)c.wide_hits;
    return b;
}

std::vector<std::vector<bool>> reach_of(const PackCase& c, const KeyLayout& l,
                                        const RulesBoard& b, const uint8_t* start)
{
    std::vector<std::vector<bool>> reach;
    for (size_t g = 0; g + 1 < l.group_start.size(); g++) {
        std::vector<bool> r((size_t)RB_CELLS, c.reach == ALL_CELLS);
        if (c.reach != ALL_CELLS)
            for (int cell = 0; cell < RB_CELLS; cell++)
                r[(size_t)cell] = b.tile[cell] == TILE_FLOOR && b.marble[cell] == -1;
        for (int s = l.group_start[g]; s < l.group_start[g + 1]; s++)
            r[start[s]] = true;
        if (c.reach == FIRST_ON_ITS_STARTS && g == 0) {
            r.assign((size_t)RB_CELLS, false);
            for (int s = l.group_start[g]; s < l.group_start[g + 1]; s++)
                r[start[s]] = true;
        }
        reach.push_back(r);
    }
    return reach;
}

Wide choose(int n, int k)
{
    Wide v = 1;
    for (int i = 1; i <= k; i++)
        v = v * (Wide)(n - k + i) / (Wide)i;  // exact: a product of i numbers in a row
    return v;
}

// The packed bytes as they are laid down: each colour's rank among its reachable cells
// in the fewest bits its sets need, colours ascending from bit 0, then the walls' bytes.
std::vector<uint8_t> reference_pack(const KeyLayout& l,
                                    const std::vector<std::vector<bool>>& reach,
                                    const uint8_t* key)
{
    Wide v = 0;
    int bits = 0;
    for (size_t g = 0; g + 1 < l.group_start.size(); g++) {
        std::vector<int> number((size_t)RB_CELLS, -1);
        int n = 0;
        for (int cell = 0; cell < RB_CELLS; cell++)
            if (reach[g][(size_t)cell])
                number[(size_t)cell] = n++;
        int first = l.group_start[g], k = l.group_start[g + 1] - first;
        Wide rank = 0;
        for (int i = 0; i < k; i++)
            rank += choose(number[key[first + i]], i + 1);
        Wide sets = choose(n, k);
        int width = 0;
        while (((Wide)1 << width) < sets)
            width++;
        if (width)
            v |= rank << bits;
        bits += width;
    }
    for (int i = 0; i < l.wall_bytes; i++)
        v |= (Wide)key[l.marbles + i] << (bits + 8 * i);
    bits += (int)l.crumble_cell.size() * (l.wide_walls ? 16 : 2);
    std::vector<uint8_t> out((size_t)std::max(1, (bits + 7) / 8));
    for (size_t i = 0; i < out.size(); i++)
        out[i] = (uint8_t)(v >> (8 * i));
    return out;
}

// Each case's board, its layout, its start key and the packer over its reach.
class KeyPacking : public ::testing::TestWithParam<PackCase> {
protected:
    void SetUp() override
    {
        b = board_of(GetParam());
        key_layout_init(&l, &b);
        start.assign((size_t)l.key_len + KEY_SLACK, 0);
        key_encode(l, &b, start.data());
        reach = reach_of(GetParam(), l, b, start.data());
        packer.init(l, reach);
    }
    // The cells colour group g can reach, ascending.
    std::vector<int> cells_of(size_t g) const
    {
        std::vector<int> cells;
        for (int cell = 0; cell < RB_CELLS; cell++)
            if (reach[g][(size_t)cell])
                cells.push_back(cell);
        return cells;
    }
    RulesBoard b;
    KeyLayout l;
    std::vector<uint8_t> start;
    std::vector<std::vector<bool>> reach;
    KeyPacker packer;
};

TEST_P(KeyPacking, KeysComeBackFromTheirFixedBytes)
{
    const PackCase& c = GetParam();
    ASSERT_EQ(l.wide_walls, c.wide_hits > 0);
    const int plen = packer.packed_len();
    if (c.fits == PLAIN)
        EXPECT_EQ(plen, l.key_len);
    else
        EXPECT_EQ(plen > 8, c.fits == IN_128) << plen;

    // The lowest cells, the highest, then random ones; every wall value its field holds.
    std::mt19937 rng(7);
    const int wall_max = l.wide_walls ? 0xffff : 3;
    for (int round = 0; round < 300; round++) {
        std::vector<uint8_t> key((size_t)l.key_len + KEY_SLACK, 0);
        for (size_t g = 0; g + 1 < l.group_start.size(); g++) {
            std::vector<int> cells = cells_of(g);
            int first = l.group_start[g], k = l.group_start[g + 1] - first;
            if (round == 1)
                std::reverse(cells.begin(), cells.end());
            else if (round > 1)
                std::shuffle(cells.begin(), cells.end(), rng);
            std::sort(cells.begin(), cells.begin() + k);
            for (int i = 0; i < k; i++)
                key[(size_t)(first + i)] = (uint8_t)cells[(size_t)i];
        }
        for (size_t wall = 0; wall < l.crumble_cell.size(); wall++)
            key_set_wall(l, key.data(), (int)wall,
                         round == 0 ? 0 : round == 1 ? wall_max : (int)(rng() % (wall_max + 1)));
        std::vector<uint8_t> packed((size_t)plen + KEY_SLACK, 0xee);
        packer.pack(key.data(), packed.data());
        std::vector<uint8_t> want = c.fits == PLAIN
                                        ? std::vector<uint8_t>(key.begin(), key.begin() + l.key_len)
                                        : reference_pack(l, reach, key.data());
        ASSERT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + plen), want)
            << "round " << round;
        ASSERT_EQ(std::vector<uint8_t>(packed.begin() + plen, packed.end()),
                  std::vector<uint8_t>(KEY_SLACK, 0))
            << "round " << round << ": the slack is not zeroed";
        std::vector<uint8_t> back((size_t)l.key_len + KEY_SLACK, 0xee);
        packer.unpack(packed.data(), back.data());
        ASSERT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + l.key_len),
                  std::vector<uint8_t>(key.begin(), key.begin() + l.key_len))
            << "round " << round;
    }
}

// Each place of each colour on every one of its cells, the places below it as low as they
// go or as high, those above it at the top: the ranks at both ends of every step of every
// place's n choose i, where a place found one too high or too low would show.
TEST_P(KeyPacking, EveryPlaceComesBackAtBothEndsOfEachCell)
{
    const std::vector<uint8_t>& key = start;
    const size_t plen = (size_t)packer.packed_len();
    std::vector<uint8_t> packed(plen + KEY_SLACK), back(key.size());
    for (size_t g = 0; g + 1 < l.group_start.size(); g++) {
        std::vector<int> cells = cells_of(g);
        const int first = l.group_start[g], k = l.group_start[g + 1] - first;
        const int n = (int)cells.size();
        for (int i = 0; i < k; i++)
            for (int at = i; at < n - (k - 1 - i); at++)
                for (bool high : {false, true}) {
                    std::vector<uint8_t> probe = key;
                    for (int j = 0; j < k; j++) {
                        int number = j > i ? n - k + j : j == i ? at : high ? at - i + j : j;
                        probe[(size_t)(first + j)] = (uint8_t)cells[(size_t)number];
                    }
                    packer.pack(probe.data(), packed.data());
                    packer.unpack(packed.data(), back.data());
                    ASSERT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + l.key_len),
                              std::vector<uint8_t>(probe.begin(), probe.begin() + l.key_len))
                        << "colour " << g << ", place " << i << " on number " << at
                        << (high ? ", those below high" : ", those below low");
                }
    }
}

// A random walk of moves from the start, some crumbling a wall: each child packed from its
// parent's packed key is what packing it afresh gives.
TEST_P(KeyPacking, AMoveRepacksAsTheChildPackedAfresh)
{
    const PackCase& c = GetParam();
    std::vector<uint8_t> key = start;
    const size_t plen = (size_t)packer.packed_len();
    std::vector<uint8_t> packed(plen + KEY_SLACK), child(key.size()), after(plen + KEY_SLACK),
        fresh(plen + KEY_SLACK);
    packer.pack(key.data(), packed.data());
    std::mt19937 rng(11);
    for (int step = 0; step < 400; step++) {
        int s = (int)(rng() % (unsigned)l.marbles);
        size_t g = 0;
        while (l.group_start[g + 1] <= s)
            g++;
        std::vector<int> free_cells;
        for (int cell = 0; cell < RB_CELLS; cell++)
            if (reach[g][(size_t)cell] &&
                std::find(key.begin(), key.begin() + l.marbles, cell) == key.begin() + l.marbles)
                free_cells.push_back(cell);
        if (free_cells.empty())
            continue;
        MoveResult m = MoveResult();
        m.from = key[(size_t)s];
        m.to = free_cells[rng() % free_cells.size()];
        if (!l.crumble_cell.empty() && rng() % 3 == 0) {
            int wall = (int)(rng() % l.crumble_cell.size());
            m.crumble_cell = l.crumble_cell[(size_t)wall];
            m.crumble_hits = (int)(rng() % (l.wide_walls ? 0xffffu : 3u));
            m.crumble = m.crumble_hits == 0 ? CRUMBLE_BROKEN : CRUMBLE_HIT;
        }
        int to = key_after_slot_move(l, key.data(), s, m, child.data());
        ASSERT_EQ(child[(size_t)to], m.to);
        packer.pack_after(packed.data(), key.data(), child.data(), s, to, after.data());
        packer.pack(child.data(), fresh.data());
        ASSERT_EQ(after, fresh) << "step " << step;
        ASSERT_EQ(packer.word_keys(), c.fits == IN_64);
        if (packer.word_keys() && m.crumble == CRUMBLE_NONE) {
            // A word at a time: the marble's share taken away, the new one added, and those
            // of the marbles it passed moved on by a slot.
            const uint64_t* share = packer.share(s);
            uint64_t lifted = packer.word_of(packed.data()) - share[key[(size_t)s]];
            std::vector<uint8_t> passed = key;
            uint64_t word = packer.word_passing(lifted, key.data(), s, l.slot_first[(size_t)s],
                                                l.slot_last[(size_t)s], m.to, passed.data());
            ASSERT_EQ(word, packer.word_of(fresh.data())) << "step " << step;
            ASSERT_EQ(passed, child) << "step " << step;
            if (to == s) {
                ASSERT_EQ(lifted + share[m.to], word) << "step " << step;
            }
        }
        key = child;
        packed = after;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyPacking, ::testing::ValuesIn(pack_cases),
                         [](const ::testing::TestParamInfo<PackCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
