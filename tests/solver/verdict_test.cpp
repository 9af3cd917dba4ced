// Verdicts: the optimum against each difficulty's allowance, charged as the game does.
#include "verdict.h"

#include <gtest/gtest.h>

#include "levels.h"

namespace {

// Optimum 3: hit, hit and break, roll up.
const std::vector<std::string> wall_map = {"aaaaaaa", "a0 B 1a", "aaaaaaa", "aaaaaaa"};
// Optimum 2 in one move: the stop on the arrow, then the rest beside 1.
const std::vector<std::string> arrow_map = {"aaaaaa", "a   1a", "a    a", "a0 u a", "aaaaaa"};

struct VerdictCase {
    const char* what;
    const std::vector<std::string>* map;
    int limit_type, file_limit, chapter, difficulty;
    bool ok;
};

const VerdictCase verdict_cases[] = {
    {"limit equal to the optimum", &wall_map, 1, 3, 0, 3, true},
    {"one less on Brainstorm", &wall_map, 1, 2, 0, 3, false},
    {"one less, Hard adds one and rounds to even", &wall_map, 1, 2, 0, 2, true},
    // Chapter 9 on Normal: 3 + ceil(-1.2) = 2 moves.
    {"late chapters get fewer moves than the file says", &wall_map, 1, 3, 9, 1, false},
    {"chapter 7 on Normal: 3 + ceil(-0.6), rounded up to 4", &wall_map, 1, 3, 7, 1, true},
    // The arrow stop is charged before the rest: with one move left the game restarts
    // the level there, although the move as a whole would form the figure.
    {"a chain needs every stop's charge", &arrow_map, 1, 1, 0, 3, false},
    {"a chain within its limit", &arrow_map, 1, 2, 0, 3, true},
    {"time limits ask only for a solution", &wall_map, 0, 1, 0, 3, true},
};

TEST(Verdict, OptimumAgainstTheAllowance)
{
    for (const VerdictCase& c : verdict_cases) {
        SCOPED_TRACE(c.what);
        Level lv = solver_level(*c.map, {"01"}, c.file_limit);
        SolveResult r = solve_level(&lv, SolveOptions());
        ASSERT_EQ(r.outcome, SOLVE_FOUND);
        Verdict v = level_verdict(&lv, c.limit_type, c.chapter, c.difficulty, r);
        EXPECT_EQ(v.ok, c.ok) << "allowance " << v.allowance;
        EXPECT_EQ(v.allowance,
                  rules_allowance(c.limit_type, c.file_limit, c.difficulty, c.chapter));
    }
    // No solution fails every difficulty, whatever the limit.
    Level none = solver_level({"aaaaaa", "a1  0a", "aaaaaa", "aaaaaa"}, {"01"}, 99);
    SolveResult r = solve_level(&none, SolveOptions());
    for (int d = 0; d < DIFFICULTIES; d++)
        EXPECT_FALSE(level_verdict(&none, 1, 0, d, r).ok);
}

// The search bound of a check is the largest allowance asked for.
TEST(Verdict, BoundIsTheLargestAllowance)
{
    Level lv = solver_level(wall_map, {"01"}, 12);
    EXPECT_EQ(verdict_bound(&lv, 1, 0, {0, 1, 2, 3}), 24);
    EXPECT_EQ(verdict_bound(&lv, 1, 0, {3}), 12);
    EXPECT_EQ(verdict_bound(&lv, 0, 0, {0, 1, 2, 3}), -1);
}

}  // namespace
