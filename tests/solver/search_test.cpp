// The search: optimal charges on small levels worked out by hand, A* against the
// breadth-first baseline, identical marbles merged, and its limits.
#include "search.h"

#include <gtest/gtest.h>

#include "levels.h"
#include "verdict.h"

namespace {

SolveResult solve(const Level& lv, int algo = ALGO_ASTAR)
{
    SolveOptions o;
    o.algo = algo;
    return solve_level(&lv, o);
}

struct HandCase {
    const char* name;
    std::vector<std::string> map, fig;
    int optimal;                   // -1: no solution
    std::vector<SolveStep> steps;  // the one optimal solution, where there is only one
};

// Each optimum worked out by hand; the comment says why nothing cheaper exists.
const HandCase hand_cases[] = {
    // 1 slides left against 0: one move.
    {"one_move", {"aaaaaa", "a0  1a", "a    a", "aaaaaa"}, {"01"}, 1, {}},
    // The wall between takes two hits, and a marble next to it cannot hit it again: 0
    // hits, 1 hits and breaks it, 0 rolls up to 1.
    {"crumbling_wall", {"aaaaaaa", "a0 B 1a", "aaaaaaa"}, {"01"}, 3, {}},
    // 0 stops on the up arrow (one charge) and rolls up beside 1 (another).
    {"arrow", {"aaaaaa", "a   1a", "a    a", "a0 u a", "aaaaaa"}, {"01"}, 2, {}},
    // 2 drops into the teleport and out of its partner into a dead end, where it rests
    // (a free stop, then a leg of length 0); then 0 enters the teleport, finds the
    // partner taken, goes on from the near one and rolls up to 1. Sent first, 0 would
    // have jumped away; nothing else brings 0 beside 1.
    {"teleport_partner_taken",
     {"aaaaaaa", "a 2   a", "a0w  1a", "a     a", "aaawaaa", "aaaaaaa"},
     {"01"},
     2,
     {{2, 1, DIR_DOWN}, {1, 2, DIR_RIGHT}}},
    // 0 going up and 1 going left would circle the arrows for ever; 1 comes down and
    // 0 rolls up to it instead.
    {"arrow_ring_avoided", {"aaaaaaa", "a rd 1a", "a ul  a", "a 0   a", "aaaaaaa"}, {"01"}, 2, {}},
    // 0's only move is into the ring: it never moves, so the figure never forms.
    {"arrow_ring_only_way", {"aaaaaa", "a rd a", "a ul1a", "aa0aaa", "aaaaaa"}, {"01"}, -1, {}},
    // 0 and 1 share one corridor and can never change sides.
    {"unsolvable", {"aaaaaa", "a1  0a", "aaaaaa"}, {"01"}, -1, {}},
    // Two identical marbles: either one can be the left of the pair.
    {"identical_marbles", {"aaaaaaa", "a0   0a", "a     a", "aaaaaaa"}, {"00"}, 1, {}},
    // Twenty-seven marbles the figure does not ask for: a key too long to be stored in
    // part, so the store keeps whole keys. 0 still slides to 1 in one move.
    {"whole_keys",
     {"aaaaaaaaaaa", "a0      1 a", "a         a", "a2 3 2 3 2a", "a 2 3 2 3 a", "a3 2 3 2 3a",
      "a 3 2 3 2 a", "a2 3 2 3 2a", "a 2 3 2 3 a", "aaaaaaaaaaa"},
     {"01"},
     1,
     {}},
};

// ctest shows the case by its name.
void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

class HandLevels : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandLevels, AStarAndBfsFindTheHandOptimum)
{
    const HandCase& c = GetParam();
    Level lv = solver_level(c.map, c.fig);
    // A* on one thread and on several (sending their states on after every expansion,
    // so that each total takes many batches; and on so many that each thread's store has
    // a single segment), the baseline, and A* out of room at once, going on in bounded
    // memory on one thread and on three.
    const char* runs[] = {"astar",   "astar, 4 threads",    "astar, 16 threads",
                          "bfs",     "bounded, 1 thread",   "bounded, 3 threads"};
    for (int run = 0; run < 6; run++) {
        SCOPED_TRACE(runs[run]);
        SolveOptions o;
        o.algo = run == 3 ? ALGO_BFS : ALGO_ASTAR;
        o.threads = run == 1 ? 4 : run == 2 ? 16 : run == 5 ? 3 : 1;
        o.round = run == 1 ? 1 : o.round;
        o.max_states = run >= 4 ? 2 : o.max_states;
        SolveResult r = solve_level(&lv, o);
        if (c.optimal < 0 && run >= 4) {
            // Bounded memory cannot tell every state apart, so it may only give up.
            EXPECT_NE(r.outcome, SOLVE_FOUND);
            continue;
        }
        if (c.optimal < 0) {
            EXPECT_EQ(r.outcome, SOLVE_NONE);
            EXPECT_TRUE(r.steps.empty());
            continue;
        }
        ASSERT_EQ(r.outcome, SOLVE_FOUND);
        EXPECT_EQ(r.optimal, c.optimal);
        Replay p = replay_solution(&lv, r.steps, -1);
        EXPECT_TRUE(p.legal);
        EXPECT_TRUE(p.solved);
        EXPECT_EQ(p.moves, (int)r.steps.size());
        EXPECT_EQ(p.charge, c.optimal);
        if (!c.steps.empty()) {
            ASSERT_EQ(r.steps.size(), c.steps.size());
            for (size_t i = 0; i < c.steps.size(); i++) {
                EXPECT_EQ(r.steps[i].x, c.steps[i].x) << "step " << i;
                EXPECT_EQ(r.steps[i].y, c.steps[i].y) << "step " << i;
                EXPECT_EQ(r.steps[i].dir, c.steps[i].dir) << "step " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HandLevels, ::testing::ValuesIn(hand_cases),
                         [](const ::testing::TestParamInfo<HandCase>& i) {
                             return std::string(i.param.name);
                         });

// Identical marbles are one state whichever sits where: a 2 x 2 room holds 6 ways to
// place two alike, 12 to place two of different colours. The figure asks for a colour
// that is not there, so the baseline searches everything.
TEST(Search, IdenticalMarblesAreMerged)
{
    SolveOptions bfs;
    bfs.algo = ALGO_BFS;
    Level alike = solver_level({"aaaa", "a00a", "a  a", "aaaa"}, {"55"});
    Level apart = solver_level({"aaaa", "a01a", "a  a", "aaaa"}, {"55"});
    SolveResult a = solve_level(&alike, bfs);
    SolveResult b = solve_level(&apart, bfs);
    EXPECT_EQ(a.outcome, SOLVE_NONE);
    EXPECT_EQ(a.stored, 6u);
    EXPECT_EQ(b.stored, 12u);
    // The estimate sees at once that no marble can fill the figure.
    EXPECT_EQ(solve(alike).outcome, SOLVE_NONE);
    EXPECT_EQ(solve(alike).expanded, 0u);
}

// A figure already standing at the start is not solved: only a rest checks it, and the
// move must keep it standing.
TEST(Search, FigureStandingAtTheStartNeedsARest)
{
    Level lv = solver_level({"aaaaaa", "a01  a", "a    a", "a 2  a", "aaaaaa"}, {"01"});
    SolveResult r = solve(lv);
    ASSERT_EQ(r.outcome, SOLVE_FOUND);
    EXPECT_EQ(r.optimal, 1);
    ASSERT_EQ(r.steps.size(), 1u);
    EXPECT_EQ(r.steps[0].x, 2);  // only 2 can move without breaking it
    EXPECT_EQ(r.steps[0].y, 3);
}

// A stop on a teleport without a partner is free and checks no figure; the rest after a
// crumbling wall's hit does.
TEST(Search, RestOnALoneTeleportChecksNoFigure)
{
    // 1 rolling left rests on the lone teleport beside 0: the figure stands but is not
    // checked, so a further charged move is needed (0 or 2 moving).
    Level lv = solver_level({"aaaaaaa", "a0w  1a", "a     a", "a   2 a", "aaaaaaa"}, {"01"});
    SolveResult r = solve(lv);
    ASSERT_EQ(r.outcome, SOLVE_FOUND);
    EXPECT_EQ(r.optimal, 1);
    EXPECT_EQ(r.steps.size(), 2u);
    EXPECT_EQ(r.steps[0].x, 5);
    EXPECT_EQ(r.steps[0].dir, DIR_LEFT);
}

TEST(Search, BoundAndMaxStates)
{
    Level lv = solver_level({"aaaaaaa", "a0 B 1a", "aaaaaaa"}, {"01"});  // optimum 3
    SolveOptions o;
    o.bound = 2;
    EXPECT_EQ(solve_level(&lv, o).outcome, SOLVE_OVER_BOUND);
    o.bound = 3;
    SolveResult r = solve_level(&lv, o);
    EXPECT_EQ(r.outcome, SOLVE_FOUND);
    EXPECT_EQ(r.optimal, 3);
    // Out of room, the search goes on in bounded memory and still finds the optimum.
    o.bound = -1;
    o.max_states = 2;
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        o.threads = threads;
        r = solve_level(&lv, o);
        EXPECT_EQ(r.outcome, SOLVE_FOUND);
        EXPECT_EQ(r.optimal, 3);
        Replay p = replay_solution(&lv, r.steps, -1);
        EXPECT_TRUE(p.legal && p.solved);
        EXPECT_EQ(p.charge, 3);
    }
}

// A search that had to drop states may still find a solution, but only one no dearer
// than anything it dropped is proven optimal; a dearer one is not reported as an answer.
TEST(Search, SolutionsFoundAfterDroppingStatesAreOnlyTrustedUpToTheDrop)
{
    int cut = 0;
    for (unsigned seed = 1; seed <= 400; seed++) {
        Level lv = solver_random_level(seed, 5 + (int)(seed % 4), 5 + (int)(seed / 4 % 4));
        SolveResult full = solve_level(&lv, SolveOptions());
        if (full.outcome != SOLVE_FOUND)
            continue;
        for (int algo : {ALGO_ASTAR, ALGO_BFS}) {
            SolveOptions o;
            o.algo = algo;
            o.max_states = 40;
            SolveResult r = solve_level(&lv, o);
            SCOPED_TRACE("seed " + std::to_string(seed));
            if (r.outcome == SOLVE_FOUND)
                ASSERT_EQ(r.optimal, full.optimal);
            else
                cut++;
        }
    }
    EXPECT_GT(cut, 20);  // the bound must really bite
}

// The estimate must never overestimate: on random levels with every tile kind, A* and
// the baseline agree on every optimum, and every solution replays through the rules.
TEST(Search, AStarAgreesWithBfsOnRandomLevels)
{
    int solved = 0, unsolvable = 0, tight_memory = 0;
    for (unsigned seed = 1; seed <= 400; seed++) {
        Level lv = solver_random_level(seed, 5 + (int)(seed % 4), 5 + (int)(seed / 4 % 4));
        SolveOptions o;
        o.max_states = 200000;
        SolveResult a = solve_level(&lv, o);
        o.algo = ALGO_BFS;
        SolveResult b = solve_level(&lv, o);
        if (a.outcome == SOLVE_GAVE_UP || b.outcome == SOLVE_GAVE_UP)
            continue;
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_EQ(a.outcome, b.outcome);
        if (a.outcome != SOLVE_FOUND) {
            unsolvable++;
            continue;
        }
        solved++;
        ASSERT_EQ(a.optimal, b.optimal);
        for (const SolveResult* r : {&a, &b}) {
            Replay p = replay_solution(&lv, r->steps, -1);
            ASSERT_TRUE(p.legal && p.solved);
            ASSERT_EQ(p.moves, (int)r->steps.size());
            ASSERT_EQ(p.charge, r->optimal);
        }
        EXPECT_LE(a.expanded, b.expanded);
        // Spread over threads, each owning its share of the states, A* proves the same
        // optimum, also when the threads send each other many batches within one total.
        for (int threads : {2, 3}) {
            SolveOptions spread;
            spread.threads = threads;
            spread.round = threads == 2 ? 5 : spread.round;
            SolveResult d = solve_level(&lv, spread);
            SCOPED_TRACE("threads " + std::to_string(threads));
            ASSERT_EQ(d.outcome, SOLVE_FOUND);
            ASSERT_EQ(d.optimal, b.optimal);
            Replay q = replay_solution(&lv, d.steps, -1);
            ASSERT_TRUE(q.legal && q.solved);
            ASSERT_EQ(q.charge, d.optimal);
        }
        // With next to no room (a few states, or a few kilobytes) the search goes on in
        // bounded memory, on one thread or several, and finds the same optimum.
        for (int threads : {1, 3}) {
            SolveOptions small;
            if (threads == 1)
                small.max_states = 20;
            else
                small.memory = 3000;
            small.threads = threads;
            SolveResult c = solve_level(&lv, small);
            SCOPED_TRACE("bounded, threads " + std::to_string(threads));
            tight_memory += threads == 3 && c.expanded > a.expanded;
            ASSERT_EQ(c.outcome, SOLVE_FOUND);
            ASSERT_EQ(c.optimal, b.optimal);
            Replay p = replay_solution(&lv, c.steps, -1);
            ASSERT_TRUE(p.legal && p.solved);
            ASSERT_EQ(p.charge, c.optimal);
        }
    }
    // The generator must give both kinds, or the comparison shows little; and the few
    // kilobytes must really send some searches on in bounded memory.
    EXPECT_GT(solved, 200);
    EXPECT_GT(unsolvable, 5);
    EXPECT_GT(tight_memory, 20);
}

}  // namespace
