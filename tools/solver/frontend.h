// pellix-solve's command line: which levels to solve, how, and what to print.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct SolverCommand {
    std::vector<std::string> files;
    int chapter = -1;                         // 0-based; -1 every chapter
    int level = -1;                           // 0-based; -1 every level
    std::vector<int> difficulties{0, 1, 2, 3};
    bool check = false;                       // verdicts decide the exit code
    bool json = false;
    uint64_t max_states = UINT32_MAX;         // states A* may store
    uint64_t memory = 0;                      // bytes a search may hold; 0 the default
    double seconds = 0;                       // time a level's search may take; 0 none
    int threads = 0;                          // threads of a search; 0 every core
    int algo = 0;                             // ALGO_*
};

// The usage text.
extern const char solver_usage[];

// A whole decimal number up to max, nothing before or after it (no sign, no exponent).
bool parse_count(const char* text, uint64_t max, uint64_t* value);

// Reads the arguments; false with *error set when they make no sense.
bool solver_parse_args(int argc, char** argv, SolverCommand* command, std::string* error);

// Loads every file with the level checker's loader and solves the levels asked for.
// Exit code: 0, or 1 when a file cannot be played, a search ran out of time or (with
// --check) a level fails.
int solver_run(const SolverCommand& command);
