// Levels as text: a map and a figure written the way a level-set file writes them.
#pragma once

#include <string>
#include <vector>

#include "leveldata/levelset.h"

struct TextLevel {
    std::vector<std::string> map;     // rows, map characters
    std::vector<std::string> figure;  // rows, '0'..'9' or ' '
};

// The Level record the game's parser would make of it (limit 0).
Level levelio_to_level(const TextLevel& t);

// The <level> block with the given limit, one token per line.
std::string levelio_block(const TextLevel& t, int limit);
