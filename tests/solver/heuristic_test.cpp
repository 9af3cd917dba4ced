// The estimate: the assignment of marbles to places never exceeds the optimum and never
// falls below each marble counting its nearest place alone.
#include "heuristic.h"

#include <gtest/gtest.h>

#include "levels.h"
#include "search.h"
#include "statestore.h"

namespace {

int start_estimate(const Level& lv, bool assignment)
{
    RulesBoard board;
    rules_board_load(&board, &lv);
    KeyLayout layout;
    key_layout_init(&layout, &board);
    Heuristic h(board, layout);
    h.set_assignment(assignment);
    std::vector<uint8_t> key((size_t)layout.key_len + KEY_SLACK);
    key_encode(layout, &board, key.data());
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

}  // namespace
