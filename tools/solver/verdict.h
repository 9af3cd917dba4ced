// What a solution means for a level's limit: replayed through the rule book, charged as
// the game charges it, for each difficulty's allowance.
#pragma once

#include <stdint.h>

#include <vector>

#include "search.h"

enum { DIFFICULTIES = DIFFICULTY_COUNT };  // Easy, Normal, Hard, Brainstorm

// "easy", "normal", "hard", "brainstorm"; null outside 0..3.
const char* difficulty_name(int difficulty);

// A difficulty by name, or -1.
int difficulty_by_name(const char* name);

// "up", "right", "down", "left".
const char* dir_name(int dir);

struct Replay {
    bool legal = true;   // every step was a move the rules allow
    bool solved = false; // a rest formed the figure
    bool ran_out = false;  // the game would have restarted the level on the way
    int moves = 0;       // steps played until the figure stood (or all of them)
    int charge = 0;      // moves charged for them
    int64_t rolled = 0;  // cells the marble rolled over in them, teleport jumps free
};

// A marble rolls at the game's own speed over its cells: 640/3 ms a cell.
enum {
    ROLL_MS_NUM = RULES_CELL_PIXELS * MARBLE_SPEED_DEN,
    ROLL_MS_DEN = MARBLE_SPEED_NUM,
};
inline double rolling_ms(int64_t cells) { return (double)cells * ROLL_MS_NUM / ROLL_MS_DEN; }

// Plays the steps on the level from its start. moves_left >= 0: the allowance of a
// moves-limited set, charged stop by stop as the game does; -1 charges nothing.
Replay replay_solution(const Level* level, const std::vector<SolveStep>& steps,
                       int32_t moves_left);

struct Verdict {
    int difficulty;
    int32_t allowance;  // moves (limit type 1) or milliseconds (limit type 0)
    bool ok;            // a solution fits the allowance: its charges (moves), or the
                        // optimal solution's rolling time (time)
    int64_t rolled;     // cells the optimal solution rolls over; -1 without one
};

// The verdict for one difficulty on a level of chapter_id (0-based) of a set with this
// limit type, from the search's result.
Verdict level_verdict(const Level* level, int limit_type, int chapter_id, int difficulty,
                      const SolveResult& result);

// The largest moves allowance over the difficulties, as a search bound; -1 for a
// time-limited set.
int verdict_bound(const Level* level, int limit_type, int chapter_id,
                  const std::vector<int>& difficulties);
