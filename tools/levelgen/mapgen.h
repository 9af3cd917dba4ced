// The map search: a random walled map with the given marbles and special tiles, then
// changes kept while they do not shorten the optimal solution.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "explore.h"
#include "levelio.h"

struct GenRequest {
    int w = 9, h = 9;                  // map size, the wall ring included
    std::string marbles = "01";        // colour of every marble on the map
    std::vector<std::string> figure;   // figure rows
    std::string specials;              // tiles to place: "udlr" "UDLR" "ABC", teleports in pairs
    double walls = 0.2;                // share of inner cells that start as walls
    double seconds = 20;               // time for the search
    size_t max_states = 400000;        // states one evaluation may store
    int max_charge = 1000;             // longer optima are not wanted for this level
    uint32_t seed = 1;
};

struct GenResult {
    TextLevel level;
    Exploration best;
    int evaluations = 0;
};

GenResult mapgen_search(const GenRequest& request);
