// The A* estimate: a lower bound on the moves still to be charged before the figure
// stands, from each marble's relaxed slide distance to the figure's places.
#pragma once

#include <stdint.h>

#include <vector>

#include "game/rules.h"
#include "statekey.h"

// Relaxed moves: one marble alone on the map, every crumbling wall already broken, and
// free to stop on any cell it passes (as if a marble lay beyond it), and to find any
// teleport's partner free or taken. Every real move is one of these at the same charge,
// so the distances never overestimate and never fall by more than a move's charge.
class Heuristic {
public:
    enum { INF = 1 << 28 };  // no placement of the figure can be reached

    Heuristic(const RulesBoard& start, const KeyLayout& layout);

    // Charges at least still needed from this state; INF for a dead state.
    int estimate(const uint8_t* key) const;

    // Relaxed charges from a marble resting on cell `from` to resting on `to`; INF when
    // out of reach.
    int distance(int from, int to) const;

    // Figure offsets some marble could still fill (the others were dropped).
    int placements() const { return (int)placement_at_.size(); }

private:
    struct Group {
        int first, count;  // slots of its marbles in the key
        int places;        // figure places of its colour
    };

    void build_distances(const RulesBoard& start);
    int placement_cost(int p, const uint8_t* key, int cap) const;

    std::vector<uint8_t> dist_;      // [to * RB_CELLS + from], 255 out of reach
    std::vector<Group> groups_;      // colours the figure asks for
    std::vector<int> placement_at_;  // offset cell of each kept placement
    std::vector<uint8_t> table_;     // [(p * groups + g) * RB_CELLS + cell]: the relaxed
                                     // distance to the nearest place of g's colour in p
};
