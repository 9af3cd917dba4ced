// What pellix-solve prints per level: a text block or one JSON line, and the lines that
// name a failed check.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "search.h"
#include "verdict.h"

struct LevelReport {
    int chapter, level;             // 0-based
    int limit_type;                 // the set's: 0 time, 1 moves
    int32_t file_limit;             // the level's limit as the file says
    int bound;                      // the search's bound, -1 none
    bool replay_ok;                 // the solution replays to the figure at its charge
    SolveResult result;
    std::vector<Verdict> verdicts;  // one per difficulty asked for
};

// Did every verdict pass (and the solution replay)?
bool report_passed(const LevelReport& r);

// The text block: the answer with its solution, the search's figures, the verdicts.
std::string report_text(const LevelReport& r);

// One JSON object on one line, without the line feed.
std::string report_json(const LevelReport& r, const std::string& set_name);

// "FAIL: <set> chapter C level L ..." lines naming the level: one per failed difficulty,
// or one for the level when there is no answer or it does not replay.
std::vector<std::string> report_failures(const LevelReport& r, const std::string& set_name);
