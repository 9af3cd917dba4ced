// The estimate: the assignment of marbles to places never exceeds the optimum and never
// falls below each marble counting its nearest place alone.
#include "heuristic.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>

#include "levels.h"
#include "search.h"
#include "statestore.h"

namespace {

// Loads lv's board, lays out its keys and encodes its start; the board's estimate.
Heuristic load_start(const Level& lv, RulesBoard* board, KeyLayout* layout,
                     std::vector<uint8_t>* key)
{
    rules_board_load(board, &lv);
    key_layout_init(layout, board);
    key->assign((size_t)layout->key_len + KEY_SLACK, 0);
    key_encode(*layout, board, key->data());
    return Heuristic(*board, *layout);
}

int start_estimate(const Level& lv, bool assignment)
{
    RulesBoard board;
    KeyLayout layout;
    std::vector<uint8_t> key;
    Heuristic h = load_start(lv, &board, &layout, &key);
    h.set_assignment(assignment);
    return h.estimate(key.data());
}

// Two marbles of one colour both nearest the left place: alone each counts 0 (one sits
// on it), together one of them must go round to the right place.
TEST(Heuristic, MarblesOfOneColourShareNoPlace)
{
    Level lv = solver_level({"aaaaaaa", "a0a  aa", "a0    a", "aaaaaaa"}, {"0 0"});
    EXPECT_LT(start_estimate(lv, false), start_estimate(lv, true));
}

TEST(Heuristic, AssignmentLiesBetweenTheNearestPlacesAndTheOptimum)
{
    int stronger = 0;
    for (unsigned seed = 1; seed <= 400; seed++) {
        Level lv = solver_random_level(seed, 5 + (int)(seed % 4), 5 + (int)(seed / 4 % 4));
        SolveOptions o;
        o.algo = ALGO_BFS;
        o.max_states = 200000;
        SolveResult r = solve_level(&lv, o);
        int weak = start_estimate(lv, false), strong = start_estimate(lv, true);
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_LE(weak, strong);
        if (r.outcome == SOLVE_FOUND) {
            ASSERT_LE(strong, r.optimal);
        }
        stronger += strong > weak;
    }
    EXPECT_GT(stronger, 20);
}

// Every move from the state the board holds (key): which slot moved, how, and the key
// after it.
struct Successor {
    int slot;
    MoveResult move;
    std::vector<uint8_t> key;
};
std::vector<Successor> successors(RulesBoard* board, const KeyLayout& layout,
                                  const std::vector<uint8_t>& key)
{
    std::vector<Successor> out;
    for (int s = 0; s < layout.marbles; s++) {
        for (int dir = DIR_UP; dir <= DIR_LEFT; dir++) {
            Successor n{s, MoveResult(), std::vector<uint8_t>(key.size())};
            if (rules_board_move(board, key[(size_t)s], dir, &n.move) != MOVE_DONE)
                continue;
            key_after_slot_move(layout, key.data(), s, n.move, n.key.data());
            rules_board_unmove(board, &n.move);
            out.push_back(std::move(n));
        }
    }
    return out;
}

// Checks every successor's one-step estimate from base (h's, for key) against weak's
// fresh estimate of it (weak: h without the assignment); the successors.
std::vector<Successor> check_updates(const Heuristic& h, const Heuristic& weak,
                                     Heuristic::Base* base, RulesBoard* board,
                                     const KeyLayout& layout, const std::vector<uint8_t>& key,
                                     int* checked)
{
    h.prepare(key.data(), base);
    std::vector<Successor> next = successors(board, layout, key);
    for (const Successor& n : next) {
        EXPECT_EQ(h.estimate_after(*base, n.slot, n.move.from, n.move.to, n.key.data()),
                  weak.estimate(n.key.data()));
        (*checked)++;
    }
    return next;
}

// A successor's estimate is worked out from its parent's in one step: it must be what
// the successor's own estimate is, worked out afresh, after every move of random walks.
TEST(Heuristic, OneMoveUpdateMatchesAFreshEstimate)
{
    std::mt19937 rng(7);
    int checked = 0;
    for (unsigned seed = 1; seed <= 60; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Level lv = solver_random_level(seed, 5 + (int)(seed % 6), 5 + (int)(seed / 6 % 6));
        RulesBoard board;
        KeyLayout layout;
        std::vector<uint8_t> key;
        Heuristic h = load_start(lv, &board, &layout, &key);
        h.set_assignment(false);
        Heuristic::Base base;  // kept from one state to the next, as a search does
        for (int step = 0; step < 30; step++) {
            std::vector<Successor> next = check_updates(h, h, &base, &board, layout, key, &checked);
            if (next.empty() || ::testing::Test::HasFailure())
                break;
            key = next[rng() % next.size()].key;
            key_apply(layout, nullptr, key.data(), &board);
        }
    }
    EXPECT_GT(checked, 5000);
}

// The cheapest way to send distinct marbles of cells to places, by trying every one.
int cheapest_fill(const Heuristic& h, const std::vector<int>& cells,
                  const std::vector<int>& places, size_t k = 0, unsigned used = 0)
{
    if (k == places.size())
        return 0;
    int best = Heuristic::INF;
    for (size_t i = 0; i < cells.size(); i++) {
        int d = h.distance(cells[i], places[k]);
        if ((used >> i & 1) || d >= Heuristic::INF)
            continue;
        int rest = cheapest_fill(h, cells, places, k + 1, used | 1u << i);
        if (rest < Heuristic::INF)
            best = std::min(best, d + rest);
    }
    return best;
}

// A random walk of up to `steps` moves from lv's start: visit(h, board, layout, key) at
// each state, with h the estimate (assignment on), then every move's update of the weak
// estimate checked, counted in *updates; it ends where no move is left or a check failed.
template <class Visit>
void walk_checking_updates(const Level& lv, unsigned seed, int steps, int* updates,
                           Visit visit)
{
    std::mt19937 rng(seed);
    RulesBoard board;
    KeyLayout layout;
    std::vector<uint8_t> key;
    Heuristic h = load_start(lv, &board, &layout, &key);
    Heuristic weak = h;
    weak.set_assignment(false);
    Heuristic::Base kept;
    for (int step = 0; step < steps; step++) {
        visit(h, board, layout, key);
        if (::testing::Test::HasFailure())
            return;
        std::vector<Successor> next = check_updates(h, weak, &kept, &board, layout, key, updates);
        if (next.empty() || ::testing::Test::HasFailure())
            return;
        key = next[rng() % next.size()].key;
        key_apply(layout, nullptr, key.data(), &board);
    }
}

// The cells of colour c's figure places with the figure's corner at (i, j).
std::vector<int> places_of(const RulesBoard& board, int i, int j, int c)
{
    std::vector<int> places;
    for (int k = 0; k < board.fig_places; k++)
        if (board.fig_colour[k] == c)
            places.push_back(rules_board_cell(i, j) + board.fig_delta[k]);
    return places;
}

// Checks the estimate, assignment on, against the cheapest fill of the cheapest placement
// (colour by colour) on the states of a random walk from lv's start, and each move's
// update of the weak estimate; counts the states checked and the colours with several
// places and more marbles than places. also(h, board, layout, key, estimate) sees each
// state checked.
auto no_more = [](const Heuristic&, const RulesBoard&, const KeyLayout&,
                  const std::vector<uint8_t>&, int) {};
template <class Also = decltype(no_more)>
void check_fills_on_a_walk(const Level& lv, unsigned seed, int steps, int* checked,
                           int* competing, Also also = no_more)
{
    int updates = 0, step = 0;
    auto check = [&](const Heuristic& h, const RulesBoard& board, const KeyLayout& layout,
                     const std::vector<uint8_t>& key) {
        std::vector<int> colours;
        for (int k = 0; k < board.fig_places; k++)
            if (std::find(colours.begin(), colours.end(), board.fig_colour[k]) == colours.end())
                colours.push_back(board.fig_colour[k]);
        int expect = Heuristic::INF;
        for (int i = 0; i < board.fig_cols; i++) {
            for (int j = 0; j < board.fig_rows; j++) {
                int total = 0;
                for (int c : colours) {
                    std::vector<int> cells;
                    for (int s = 0; s < layout.marbles; s++)
                        if (layout.slot_colour[(size_t)s] == c)
                            cells.push_back(key[(size_t)s]);
                    const std::vector<int> places = places_of(board, i, j, c);
                    *competing += places.size() >= 2 && cells.size() > places.size();
                    int fill = cheapest_fill(h, cells, places);
                    total = fill >= Heuristic::INF ? Heuristic::INF : total + fill;
                    if (total >= Heuristic::INF)
                        break;
                }
                expect = std::min(expect, total);
            }
        }
        ASSERT_EQ(h.estimate(key.data()), expect) << "step " << step;
        also(h, board, layout, key, expect);
        // A search's expanded state: the same, or no more than the bound it asks about.
        for (int enough : {(int)Heuristic::INF, expect, expect - 1}) {
            if (enough < 0)
                continue;
            Heuristic::Base base;
            h.prepare(key.data(), &base, enough);
            if (enough >= Heuristic::INF || expect > enough)
                ASSERT_EQ(base.strong, expect) << "step " << step << " enough " << enough;
            else
                ASSERT_LE(base.strong, enough) << "step " << step;
        }
        (*checked)++;
        step++;
    };
    walk_checking_updates(lv, seed, steps, &updates, check);
}

// With the assignment on, the estimate is the cheapest fill of the cheapest placement,
// colour by colour, on the states of random walks: one place or several of a colour,
// with more marbles of it than places or just enough.
// Placements go sixteen at a time, the last eight alone: the levels have some that end
// on a lone eight, some on a full sixteen, and some of more than one sixteen.
TEST(Heuristic, AssignmentIsTheCheapestFillOfAnyPlacement)
{
    int checked = 0, competing = 0, lone_eight = 0, full = 0, several = 0;
    for (unsigned seed = 1; seed <= 120; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Level lv = solver_random_level(seed, 5 + (int)(seed % 5), 5 + (int)(seed / 5 % 5));
        check_fills_on_a_walk(lv, seed, 12, &checked, &competing);
        RulesBoard board;
        KeyLayout layout;
        std::vector<uint8_t> key;
        const int n = load_start(lv, &board, &layout, &key).placements();
        lone_eight += n % 16 >= 1 && n % 16 <= 8;
        full += n > 0 && (n % 16 == 0 || n % 16 > 8);
        several += n > 16;
    }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(competing, 1000);
    EXPECT_GT(lone_eight, 10);
    EXPECT_GT(full, 10);
    EXPECT_GT(several, 10);
}

// A random level with every marble made one colour and `more` of them put down, and a
// figure of that colour alone: fig, or when empty the first `places` cells of rows four
// wide (places <= 0: that many fewer than the marbles).
Level one_colour_level(unsigned seed, int more, std::vector<std::string> fig, int places = 0)
{
    std::mt19937 rng(seed);
    Level lv = solver_random_level(seed, 6 + (int)(seed % 4), 6 + (int)(seed / 4 % 4));
    int marbles = 0;
    for (int x = 0; x < lv.map_w; x++)
        for (int y = 0; y < lv.map_h; y++)
            if (lv.map[x][y].marble >= 0)
                lv.map[x][y].marble = 0, marbles++;
    for (int tries = 0; more > 0 && tries < 200; tries++) {
        Cell& c = lv.map[1 + rng() % (unsigned)(lv.map_w - 2)][1 + rng() % (unsigned)(lv.map_h - 2)];
        if (c.tile == TILE_FLOOR && c.marble < 0)
            c.marble = 0, more--, marbles++;
    }
    if (fig.empty()) {
        places = std::max(1, places > 0 ? places : marbles + places);
        for (int k = 0; k < places; k++) {
            if (k % 4 == 0)
                fig.push_back("");
            fig.back() += '0';
        }
    }
    lv.fig_w = (int)fig[0].size();
    lv.fig_h = (int)fig.size();
    for (int x = 0; x < FIG_MAX; x++)
        for (int y = 0; y < FIG_MAX; y++)
            lv.figure[x][y] = y < lv.fig_h && x < (int)fig[(size_t)y].size() &&
                                      fig[(size_t)y][(size_t)x] == '0'
                                  ? 0
                                  : -1;
    return lv;
}

// A few marbles more than places of one colour (two to six places), where a place may
// need a marble beyond its nearest ones: random levels with every marble made one colour
// and some put down, and a figure of that colour alone.
TEST(Heuristic, AssignmentOfManyMarblesToAFewPlaces)
{
    static const std::vector<std::string> figs[] = {
        {"0 0"}, {"00", " 0"}, {"0 0", " 0 "}, {"00", "00"}, {"0 0", " 0 ", "0 0"},
        {"000", "0 0"}, {"00 0", " 0 0"}, {"000", "000"}};
    const unsigned kinds = sizeof figs / sizeof figs[0];
    int checked = 0, competing = 0;
    for (unsigned seed = 1; seed <= 15 * kinds; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        Level lv = one_colour_level(seed, 1 + (int)(rng() % 3), figs[seed % kinds]);
        check_fills_on_a_walk(lv, seed, 10, &checked, &competing);
    }
    EXPECT_GT(checked, 300);
    EXPECT_GT(competing, 300);
}

// One colour of one place or of many, with more marbles than places or just enough:
// each move's update of the weak estimate, on random walks.
TEST(Heuristic, OneMoveUpdateOfOneColour)
{
    static const struct {
        int more, places;
    } cases[] = {{2, 1}, {3, 0}, {4, -1}, {6, 7}, {6, -2}, {7, 9}};
    for (const auto& c : cases) {
        int checked = 0;
        for (unsigned seed = 1; seed <= 12; seed++) {
            SCOPED_TRACE("places " + std::to_string(c.places) + ", seed " + std::to_string(seed));
            auto updates_only = [](const Heuristic&, const RulesBoard&, const KeyLayout&,
                                   const std::vector<uint8_t>&) {};
            walk_checking_updates(one_colour_level(seed, c.more, {}, c.places), seed, 20,
                                  &checked, updates_only);
        }
        EXPECT_GT(checked, 500) << "places " << c.places;
    }
}

// Two places of the figure always fall in a small room walled off from the rest, so that
// some marbles are out of reach of some places whatever the placement. With two marbles
// in there the figure can be filled all the same; with one every place still has a
// marble in reach, but the two places in there cannot both be filled, so no placement
// can be.
TEST(Heuristic, AssignmentWithMarblesShutAway)
{
    static const char* const figs[] = {"00 00", "00 000", "00 0000"};
    int checked = 0, competing = 0;
    for (const char* fig : figs) {
        for (int shut = 1; shut <= 2; shut++) {
            SCOPED_TRACE(std::string(fig) + ", shut away " + std::to_string(shut));
            // The small room two cells wide, then a wall, then the big room as wide as the
            // rest of the figure; one marble more than places.
            const int places = (int)strlen(fig) - 1;
            std::vector<std::string> rows(6, std::string((size_t)places + 3, 'a'));
            for (size_t y = 1; y + 1 < rows.size(); y++)
                rows[y] = "a  a" + std::string((size_t)places - 2, ' ') + "a";
            rows[1][1] = '0';
            if (shut == 2)
                rows[3][2] = '0';
            std::mt19937 rng((unsigned)places);
            for (int more = places + 1 - shut; more > 0;) {
                char& c = rows[1 + rng() % 4][4 + rng() % (unsigned)(places - 2)];
                if (c == ' ')
                    c = '0', more--;
            }
            for (unsigned seed = 1; seed <= 3; seed++)
                check_fills_on_a_walk(solver_level(rows, {fig}), seed, 15, &checked, &competing);
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(competing, 100);
}

// The weak estimate worked out plainly: per placement, each colour's k nearest marbles (k
// its places), each to its nearest place, out of reach when any of those is. *shut: the
// fewest colours, over the placements, that count two terms out of reach or more.
int nearest_places_estimate(const Heuristic& h, const RulesBoard& board,
                            const KeyLayout& layout, const std::vector<uint8_t>& key, int* shut)
{
    int best = Heuristic::INF;
    *shut = 1 << 20;
    for (int i = 0; i < board.fig_cols; i++) {
        for (int j = 0; j < board.fig_rows; j++) {
            long total = 0;
            int far = 0, colours_shut = 0;
            for (int c = -1; c < 128; c++) {
                const std::vector<int> places = places_of(board, i, j, c);
                if (places.empty())
                    continue;
                std::vector<int> terms;
                for (int s = 0; s < layout.marbles; s++) {
                    if (layout.slot_colour[(size_t)s] != c)
                        continue;
                    int near = Heuristic::INF;
                    for (int place : places)
                        near = std::min(near, h.distance(key[(size_t)s], place));
                    terms.push_back(near);
                }
                std::sort(terms.begin(), terms.end());
                int out = 0;
                for (size_t k = 0; k < places.size(); k++) {
                    if (k >= terms.size() || terms[k] >= Heuristic::INF)
                        out++;
                    else
                        total += terms[k];
                }
                far += out;
                colours_shut += out >= 2;
            }
            *shut = std::min(*shut, colours_shut);
            if (far == 0)
                best = std::min(best, (int)total);
        }
    }
    return best;
}

// Marbles that slide through a one-way door into the narrow room behind it never come
// back to the figure: their terms are out of reach, and two of them in one colour are
// more than a signed 16-bit share holds. The weak estimate, fresh and after each move,
// must still be what the marbles' nearest places make.
TEST(Heuristic, WeakEstimateWithMarblesShutOut)
{
    static const struct {
        std::vector<std::string> rows, fig;
    } cases[] = {
        {{"aaaaaaaa", "a0 1 a a", "a 0 1R a", "a    a a", "a    a a", "aaaaaaaa"},
         {"01", "10"}},
        {{"aaaaaaaa", "a0 12a a", "a 2 1R a", "a  0 a a", "a 20 a a", "aaaaaaaa"},
         {"012", "21"}},
        {{"aaaaaaaa", "a0 00a a", "a   0R a", "a    a a", "a    a a", "aaaaaaaa"},
         {"00", "0"}},
    };
    int checked = 0, shut_out = 0;
    for (size_t n = 0; n < sizeof cases / sizeof cases[0]; n++) {
        for (unsigned seed = 1; seed <= 5; seed++) {
            SCOPED_TRACE("case " + std::to_string(n) + ", seed " + std::to_string(seed));
            int updates = 0;
            auto check = [&](const Heuristic& h, const RulesBoard& board,
                             const KeyLayout& layout, const std::vector<uint8_t>& key) {
                Heuristic weak = h;
                weak.set_assignment(false);
                RulesBoard b = board;
                std::vector<std::vector<uint8_t>> states = {key};
                for (const Successor& s : successors(&b, layout, key))
                    states.push_back(s.key);
                for (const std::vector<uint8_t>& k : states) {
                    int shut = 0;
                    int expect = nearest_places_estimate(h, board, layout, k, &shut);
                    ASSERT_EQ(weak.estimate(k.data()), expect);
                    Heuristic::Base base;
                    weak.prepare(k.data(), &base);
                    ASSERT_EQ(base.value, expect);
                    shut_out += shut > 0;
                    checked++;
                }
            };
            walk_checking_updates(solver_level(cases[n].rows, cases[n].fig), seed, 80,
                                  &updates, check);
        }
    }
    EXPECT_GT(checked, 3000);
    EXPECT_GT(shut_out, 200);
}

// Whether some placement of the figure on open cells has a colour whose marbles can
// reach its places in fewer than two of its k nearest (*two_terms), or two colours that
// each have one out of reach there (*two_colours).
void placements_shut_off(const Heuristic& h, const RulesBoard& board, const KeyLayout& layout,
                         const std::vector<uint8_t>& key, bool* two_terms, bool* two_colours)
{
    *two_terms = *two_colours = false;
    for (int i = 0; i < board.fig_cols; i++) {
        for (int j = 0; j < board.fig_rows; j++) {
            bool open = true;
            for (int k = 0; k < board.fig_places; k++)
                open = open && board.tile[rules_board_cell(i, j) + board.fig_delta[k]] != TILE_WALL;
            if (!open)
                continue;
            int colours_out = 0;
            for (int c = 0; c < 128; c++) {
                const std::vector<int> places = places_of(board, i, j, c);
                if (places.empty())
                    continue;
                int in_reach = 0;
                for (int s = 0; s < layout.marbles; s++) {
                    bool near = false;
                    for (int place : places)
                        near = near || h.distance(key[(size_t)s], place) < Heuristic::INF;
                    in_reach += layout.slot_colour[(size_t)s] == c && near;
                }
                const int out = std::max(0, (int)places.size() - in_reach);
                *two_terms = *two_terms || out >= 2;
                colours_out += out >= 1;
            }
            *two_colours = *two_colours || colours_out >= 2;
        }
    }
}

// Marbles that slide through the one-way doors into the room on the right never come back
// to the left one, so that the placements there fall out of reach of them, two terms or
// more of a colour and both colours at once, while those on the right still have their
// assignment; a third marble of one colour for more marbles than places. The assignment
// must still be the cheapest fill of the cheapest placement.
TEST(Heuristic, AssignmentWithPlacementsShutOff)
{
    const std::vector<std::string> rows = {"aaaaaaaaaaa", "a0 0 R    a", "a 1 1R    a",
                                           "a    R    a", "a0   R    a", "aaaaaaaaaaa"};
    int checked = 0, competing = 0, two_terms = 0, two_colours = 0;
    auto count = [&](const Heuristic& h, const RulesBoard& board, const KeyLayout& layout,
                     const std::vector<uint8_t>& key, int estimate) {
        bool terms = false, colours = false;
        placements_shut_off(h, board, layout, key, &terms, &colours);
        two_terms += estimate < Heuristic::INF && terms;
        two_colours += estimate < Heuristic::INF && colours;
    };
    for (unsigned seed = 1; seed <= 20; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        check_fills_on_a_walk(solver_level(rows, {"01", "10"}), seed, 40, &checked, &competing,
                              count);
    }
    EXPECT_GT(checked, 600);
    EXPECT_GT(two_terms, 200);
    EXPECT_GT(two_colours, 150);
}

}  // namespace
