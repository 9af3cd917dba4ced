// The solver's search in bounded memory: iterative deepening over the A* estimate, with
// a fixed transposition table that remembers what each searched state taught, on one
// thread or many. Used when A*'s store would outgrow its memory.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "game/rules.h"
#include "search.h"

// Searches the board from its start with totals from lower_bound upwards (no solution
// charges less, as A* has proven), in a table of at most options.memory bytes, on
// options.threads threads, until options.seconds_left run out (0: no limit). Fills the
// outcome, optimal, steps, lower_bound and counters of *result (adding to its counters).
void deepen_board(const RulesBoard* board, const SolveOptions& options, int lower_bound,
                  double seconds_left, SolveResult* result);
