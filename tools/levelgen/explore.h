// The cheapest solution of one level: every state reachable from the start, by total
// charge (the moves a moves-limited set counts), until the figure is formed.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

struct Level;

struct Step {
    int x, y, dir;  // the marble's map cell and the direction it is sent in
};

struct Exploration {
    bool solved = false;
    bool gave_up = false;     // more states than allowed, or a level the search cannot hold
    int charge = 0;           // optimal total charge
    std::vector<Step> steps;  // one cheapest solution
    int rolled = 0;           // cells that solution rolls over
    size_t states = 0;        // states stored
};

// Explores at most max_states states; a level already formed at the start is unsolved.
Exploration explore_level(const Level& level, size_t max_states);

// "x,yD" steps separated by spaces.
std::string explore_steps_text(const std::vector<Step>& steps);
