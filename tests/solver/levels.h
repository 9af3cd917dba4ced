// Small levels for the solver tests, written in the level-set map characters.
#pragma once

#include <string>
#include <vector>

#include "leveldata/levelset.h"

// A level from map rows and figure rows (' ' in a figure is a place without a colour).
Level solver_level(const std::vector<std::string>& rows, const std::vector<std::string>& fig,
                   int limit = 10);

// A random closed level: walls around, a sprinkling of every tile kind, marbles of a few
// colours, a figure of some of them. The same seed gives the same level.
Level solver_random_level(unsigned seed, int w, int h);
