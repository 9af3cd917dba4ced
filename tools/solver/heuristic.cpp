// The A* estimate over relaxed single-marble moves, minimised over the figure's offsets.
#include "heuristic.h"

#include <string.h>

#include <algorithm>
#include <deque>

enum { FAR = 255 };  // a distance table's "out of reach"

// Relaxed graph nodes: a marble resting on a cell, or starting a leg from it in a dir.
static int rest_node(int cell) { return cell; }
static int leg_node(int cell, int dir) { return RB_CELLS + cell * 4 + dir; }
enum { NODES = RB_CELLS * 5 };

namespace {
struct Edge {
    int to, cost;
};
}  // namespace

void Heuristic::build_distances(const RulesBoard& start)
{
    // The relaxed board: no marbles, every crumbling wall broken.
    RulesBoard b = start;
    memset(b.marble, -1, sizeof(b.marble));
    for (int cell = 0; cell < RB_CELLS; cell++)
        if (b.tile[cell] == TILE_CRUMBLE)
            b.tile[cell] = TILE_FLOOR;

    // Edges backwards, so that one search from a target reaches every starting cell.
    std::vector<std::vector<Edge>> into(NODES);
    auto edge = [&](int from, int to, int cost) { into[to].push_back({from, cost}); };
    for (int x = 0; x < b.w; x++) {
        for (int y = 0; y < b.h; y++) {
            int cell = rules_board_cell(x, y);
            int legal = rules_board_legal_dirs(&b, cell);
            for (int dir = DIR_UP; dir <= DIR_LEFT; dir++) {
                if (legal & rules_can_bit(dir))
                    edge(rest_node(cell), leg_node(cell, dir), 0);
                int kind;
                int end = rules_board_walk(&b, cell, dir, &kind);
                int step = key_board_step(dir);
                // A leg can end on any cell it passes, and where it began when a marble
                // lies next to it (after an arrow or a teleport's jump).
                edge(leg_node(cell, dir), rest_node(cell), 1);
                for (int p = cell + step; end != cell; p += step) {
                    edge(leg_node(cell, dir), rest_node(p), 1);
                    if (p == end)
                        break;
                }
                int turn = rules_arrow_dir(kind);
                if (turn >= 0) {
                    edge(leg_node(cell, dir), leg_node(end, turn), 1);
                } else if (rules_is_teleport(kind)) {
                    int partner = b.partner[end];
                    if (partner) {
                        edge(leg_node(cell, dir), leg_node(partner, dir), 0);
                        edge(leg_node(cell, dir), leg_node(end, dir), 0);
                    } else {
                        edge(leg_node(cell, dir), rest_node(end), 0);
                    }
                }
            }
        }
    }

    dist_.assign((size_t)RB_CELLS * RB_CELLS, FAR);
    std::vector<int> d(NODES);
    std::deque<int> queue;
    for (int x = 0; x < b.w; x++) {
        for (int y = 0; y < b.h; y++) {
            int target = rules_board_cell(x, y);
            std::fill(d.begin(), d.end(), INF);
            d[rest_node(target)] = 0;
            queue.assign(1, rest_node(target));
            // Charges are 0 or 1: a double-ended queue gives the shortest ones.
            while (!queue.empty()) {
                int n = queue.front();
                queue.pop_front();
                for (const Edge& e : into[n]) {
                    if (d[n] + e.cost >= d[e.to])
                        continue;
                    d[e.to] = d[n] + e.cost;
                    if (e.cost == 0)
                        queue.push_front(e.to);
                    else
                        queue.push_back(e.to);
                }
            }
            // Longer distances are kept as FAR - 1: still a lower bound, and no closer to
            // each other than they were.
            for (int cell = 0; cell < RB_CELLS; cell++)
                if (d[rest_node(cell)] < INF)
                    dist_[(size_t)target * RB_CELLS + cell] =
                        (uint8_t)std::min(d[rest_node(cell)], FAR - 1);
        }
    }
}

int Heuristic::distance(int from, int to) const
{
    if (from < 0 || to < 0 || from >= RB_CELLS || to >= RB_CELLS)
        return INF;
    int v = dist_[(size_t)to * RB_CELLS + from];
    return v == FAR ? INF : v;
}

Heuristic::Heuristic(const RulesBoard& start, const KeyLayout& layout)
{
    build_distances(start);

    // The colours the figure asks for, and how many places each.
    int wanted[256] = {0};
    for (int k = 0; k < start.fig_places; k++)
        wanted[(uint8_t)start.fig_colour[k]]++;
    bool short_of_marbles = false;
    for (int c = 0; c < 256; c++) {
        if (!wanted[c])
            continue;
        int colour = (int8_t)c;
        Group g = {0, 0, wanted[c]};
        for (size_t i = 0; i + 1 < layout.group_start.size(); i++) {
            if (layout.slot_colour[layout.group_start[i]] == colour) {
                g.first = layout.group_start[i];
                g.count = layout.group_start[i + 1] - g.first;
            }
        }
        if (g.count < g.places)
            short_of_marbles = true;
        groups_.push_back(g);
    }
    if (short_of_marbles)
        return;  // no placement at all

    // One table per offset; offsets no marble of the start could fill are dropped, since
    // whatever a marble can reach later it could reach from where it started.
    std::vector<uint8_t> start_key((size_t)layout.key_len + 1);
    key_encode(layout, &start, start_key.data());
    size_t per = groups_.size() * RB_CELLS;
    for (int i = 0; i < start.fig_cols; i++) {
        for (int j = 0; j < start.fig_rows; j++) {
            int at = rules_board_cell(i, j);
            size_t base = table_.size();
            table_.resize(base + per, FAR);
            for (int k = 0; k < start.fig_places; k++) {
                int place = at + start.fig_delta[k];
                size_t g = 0;
                for (int c = 0; c < (uint8_t)start.fig_colour[k]; c++)
                    g += wanted[c] ? 1 : 0;
                uint8_t* row = &table_[base + g * RB_CELLS];
                const uint8_t* d = &dist_[(size_t)place * RB_CELLS];
                for (int cell = 0; cell < RB_CELLS; cell++)
                    row[cell] = std::min(row[cell], d[cell]);
            }
            placement_at_.push_back(at);
            if (placement_cost((int)placement_at_.size() - 1, start_key.data(), INF) >= INF) {
                placement_at_.pop_back();
                table_.resize(base);
            }
        }
    }
}

// The sum over the figure's colours of the smallest distances of as many marbles of that
// colour as it has places; stops early once the sum reaches cap.
int Heuristic::placement_cost(int p, const uint8_t* key, int cap) const
{
    const uint8_t* t = &table_[(size_t)p * groups_.size() * RB_CELLS];
    int sum = 0;
    for (const Group& g : groups_) {
        const uint8_t* row = t;
        t += RB_CELLS;
        if (g.count == g.places) {
            for (int s = g.first; s < g.first + g.count; s++) {
                int v = row[key[s]];
                if (v == FAR)
                    return INF;
                sum += v;
            }
        } else {
            // More marbles than places: only the nearest of them need to come.
            uint8_t v[RB_CELLS];
            for (int s = 0; s < g.count; s++)
                v[s] = row[key[g.first + s]];
            std::nth_element(v, v + g.places - 1, v + g.count);
            for (int s = 0; s < g.places; s++) {
                if (v[s] == FAR)
                    return INF;
                sum += v[s];
            }
        }
        if (sum >= cap)
            return sum;
    }
    return sum;
}

int Heuristic::estimate(const uint8_t* key) const
{
    int best = INF;
    for (int p = 0; p < (int)placement_at_.size() && best > 0; p++)
        best = std::min(best, placement_cost(p, key, best));
    return best;
}
