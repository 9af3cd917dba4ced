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

// A time limit asks for the optimal solution's rolling: 640/3 ms a cell, leg by leg.
TEST(Verdict, TimeLimitsAskForTheRollingTime)
{
    // Down 5 cells to the arrow, right 9 cells beside 1: 14 cells, 2986.7 ms.
    const std::vector<std::string> corridor = {
        "aaaaaaaaaaaaa", "a0aaaaaaaaaaa", "a aaaaaaaaaaa", "a aaaaaaaaaaa", "a aaaaaaaaaaa",
        "a aaaaaaaaaaa", "ar         1a", "aaaaaaaaaaaaa"};
    // Two cells to the teleport, the jump, two cells beside 1: 4 cells.
    const std::vector<std::string> jump = {"aaaaaaaaaaa", "a0 waaw  1a", "aaaaaaaaaaa"};
    struct Case {
        const char* what;
        const std::vector<std::string>* map;
        int file_limit;
        int64_t rolled;
        bool ok;
    } cases[] = {
        {"2 s allowed: too short", &corridor, 1, 14, false},
        {"3 s allowed: enough", &corridor, 2, 14, true},
        {"a teleport's jump takes no time", &jump, 0, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level lv = solver_level(*c.map, {"01"}, c.file_limit);
        SolveResult r = solve_level(&lv, SolveOptions());
        ASSERT_EQ(r.outcome, SOLVE_FOUND);
        for (int d = 0; d < DIFFICULTIES; d++) {
            Verdict v = level_verdict(&lv, 0, 0, d, r);
            EXPECT_EQ(v.rolled, c.rolled);
            EXPECT_EQ(v.ok, c.ok) << "allowance " << v.allowance;
        }
    }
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
