// Verdicts: a solution replayed through the rule book against each difficulty's allowance.
#include "verdict.h"

#include <string.h>

// Replays a solver's steps on a fresh board and turns the totals into a verdict for one
// difficulty. Move-limited levels are judged by whether the allowance ran out on the way,
// time-limited ones by the cells rolled. The bound for the search comes from the same allowances,
// so it needs no replay.
static const char* const difficulty_names[DIFFICULTIES] = {"easy", "normal", "hard",
                                                            "brainstorm"};
static const char* const dir_names[4] = {"up", "right", "down", "left"};

const char* difficulty_name(int difficulty)
{
    return difficulty >= 0 && difficulty < DIFFICULTIES ? difficulty_names[difficulty] : nullptr;
}

int difficulty_by_name(const char* name)
{
    for (int d = 0; d < DIFFICULTIES; d++)
        if (strcmp(name, difficulty_names[d]) == 0)
            return d;
    return -1;
}

const char* dir_name(int dir) { return dir >= 0 && dir < 4 ? dir_names[dir] : "?"; }

Replay replay_solution(const Level* level, const std::vector<SolveStep>& steps,
                       int32_t moves_left)
{
    Replay r;
    RulesBoard board;
    rules_board_load(&board, level);
    int32_t limit = moves_left;
    for (const SolveStep& s : steps) {
        MoveResult m;
        int cell = rules_board_cell(s.x, s.y);
        // The range test comes first, so a cell worked out from bad coordinates never reaches the
        // rules. A refused step ends the replay with the totals of the steps before it.
        if (s.x < 0 || s.y < 0 || s.x >= board.w || s.y >= board.h ||
            rules_board_move(&board, cell, s.dir, &m) != MOVE_DONE) {
            r.legal = false;
            return r;
        }
        r.rolled += m.rolled;
        bool formed =
            rules_rest_checks_figure(m.stop_kind) && rules_board_figure_formed(&board, nullptr);
        // Tests the parameter, not the running limit, which may fall below zero while charging
        // must go on.
        if (moves_left >= 0) {
            // Asked before this move's charge comes off, and told whether the figure formed.
            if (rules_move_runs_out(limit, &m, formed))
                r.ran_out = true;
            limit = (int32_t)((long long)limit - m.charge);
        }
        r.moves++;
        r.charge += m.charge;
        if (formed) {
            r.solved = true;
            return r;
        }
    }
    return r;
}

Verdict level_verdict(const Level* level, int limit_type, int chapter_id, int difficulty,
                      const SolveResult& result)
{
    Verdict v;
    v.difficulty = difficulty;
    v.allowance = rules_allowance(limit_type, level->limit, difficulty, chapter_id);
    v.ok = false;
    v.rolled = -1;
    if (result.outcome != SOLVE_FOUND)
        return v;
    if (limit_type == LIMIT_TIME) {
        // The clock runs out below zero; rolling is all the time the solution asks.
        Replay r = replay_solution(level, result.steps, -1);
        v.rolled = r.rolled;
        // Multiplied out in 64 bits to avoid rounding: at 640/3 ms a cell, 30 cells fit 6400 ms
        // but not 6399.
        v.ok = r.legal && r.solved &&
               r.rolled * ROLL_MS_NUM <= (int64_t)v.allowance * ROLL_MS_DEN;
        return v;
    }
    // The fewest charges decide: if they do not fit, no solution does.
    Replay r = replay_solution(level, result.steps, v.allowance);
    v.rolled = r.rolled;
    v.ok = r.legal && r.solved && !r.ran_out;
    return v;
}

int verdict_bound(const Level* level, int limit_type, int chapter_id,
                  const std::vector<int>& difficulties)
{
    if (limit_type == LIMIT_TIME)
        return -1;
    int bound = -1;
    for (int d : difficulties) {
        int32_t a = rules_allowance(limit_type, level->limit, d, chapter_id);
        if (a > bound)
            bound = a;
    }
    // An empty list or only negative allowances give 0, as -1 already means a time limit.
    return bound < 0 ? 0 : bound;
}
