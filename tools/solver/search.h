// The solver's search: the fewest charged moves that form a level's figure, by A* with
// the relaxed estimate or by a breadth-first baseline, over the rule book's whole moves.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "game/rules.h"

enum { ALGO_ASTAR = 0, ALGO_BFS = 1 };

// How a search ended.
enum {
    SOLVE_FOUND = 0,       // an optimal solution
    SOLVE_NONE = 1,        // every reachable state was searched: no solution
    SOLVE_OVER_BOUND = 2,  // no solution charges bound moves or fewer
    SOLVE_GAVE_UP = 3,     // max_states were stored before an answer
    SOLVE_TIMED_OUT = 4,   // the seconds ran out first; lower_bound holds what was proven
};

struct SolveOptions {
    int algo = ALGO_ASTAR;
    uint64_t max_states = UINT32_MAX;  // states the search may store
    uint64_t memory = 0;             // bytes the search may hold; 0: its default share
    double seconds = 0;              // time the search may take; 0: no limit
    int bound = -1;                  // charges beyond this need not be searched; -1 none
    bool progress = false;           // a line on standard error every second
    int threads = 1;                 // threads of one search
    bool assignment = true;          // the estimate assigns marbles to places per colour
    int round = 256;                 // states a thread expands before it sends on the
                                     // states it made (a few: many batches a total)
};

// One player move: the marble on cell (x, y) of the map sent in dir (DIR_*).
struct SolveStep {
    int x, y, dir;
};

struct SolveResult {
    int outcome = SOLVE_NONE;
    int optimal = -1;                // charges of the solution (SOLVE_FOUND)
    int lower_bound = 0;             // no solution charges fewer (proven so far)
    std::vector<SolveStep> steps;    // the player moves, in order
    uint64_t expanded = 0;           // states whose moves were generated
    uint64_t generated = 0;          // moves made, every successor counted
    uint64_t stored = 0;             // distinct states kept
    double seconds = 0;
    size_t peak_bytes = 0;           // the search's own memory at its largest
};

// Half the memory the system has available now: the default bound of a search's memory.
uint64_t solver_default_memory();

// Searches the level as it stands (its marbles, walls and figure).
SolveResult solve_level(const Level* level, const SolveOptions& options);

// The progress line on standard error: on a terminal one line written over in place
// (ended by progress_line_end), elsewhere a line a second, so a log keeps each of them.
void progress_line(int f, uint64_t stored, size_t bytes, double generated_per_second);
void progress_line_end(void);

// The same on a board made by rules_board_load.
SolveResult solve_board(const RulesBoard* board, const SolveOptions& options);
