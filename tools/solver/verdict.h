// What a solution means for a level's limit: replayed through the rule book, charged as
// the game charges it, for each difficulty's allowance.
#pragma once

#include <stdint.h>

#include <vector>

#include "search.h"

enum { DIFFICULTIES = 4 };  // Easy, Normal, Hard, Brainstorm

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
};

// Plays the steps on the level from its start. moves_left >= 0: the allowance of a
// moves-limited set, charged stop by stop as the game does; -1 charges nothing.
Replay replay_solution(const Level* level, const std::vector<SolveStep>& steps,
                       int32_t moves_left);

struct Verdict {
    int difficulty;
    int32_t allowance;  // moves (limit type 1) or milliseconds (limit type 0)
    bool ok;            // a solution fits the allowance (moves) or exists (time)
};

// The verdict for one difficulty on a level of chapter_id (0-based) of a set with this
// limit type, from the search's result.
Verdict level_verdict(const Level* level, int limit_type, int chapter_id, int difficulty,
                      const SolveResult& result);

// The largest moves allowance over the difficulties, as a search bound; -1 for a
// time-limited set.
int verdict_bound(const Level* level, int limit_type, int chapter_id,
                  const std::vector<int>& difficulties);
