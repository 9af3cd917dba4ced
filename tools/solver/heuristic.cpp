// The A* estimate over relaxed single-marble moves, minimised over the figure's offsets.
#include "heuristic.h"

#include <string.h>

#include <algorithm>
#include <deque>

#include "statestore.h"  // KEY_SLACK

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
    slot_group_.assign((size_t)layout.marbles, -1);
    for (size_t g = 0; g < groups_.size(); g++)
        for (int s = groups_[g].first; s < groups_[g].first + groups_[g].count; s++)
            slot_group_[(size_t)s] = (int)g;
    if (short_of_marbles)
        return;  // no placement at all

    // Offsets no marble of the start could fill are dropped, since whatever a marble can
    // reach later it could reach from where it started.
    std::vector<uint8_t> start_key((size_t)layout.key_len + KEY_SLACK);
    key_encode(layout, &start, start_key.data());
    size_t groups = groups_.size();
    std::vector<std::vector<uint8_t>> kept;  // per kept offset: [g * RB_CELLS + cell]
    for (int i = 0; i < start.fig_cols; i++) {
        for (int j = 0; j < start.fig_rows; j++) {
            int at = rules_board_cell(i, j);
            std::vector<uint8_t> t(groups * RB_CELLS, FAR);
            for (int k = 0; k < start.fig_places; k++) {
                int place = at + start.fig_delta[k];
                size_t g = 0;
                for (int c = 0; c < (uint8_t)start.fig_colour[k]; c++)
                    g += wanted[c] ? 1 : 0;
                const uint8_t* d = &dist_[(size_t)place * RB_CELLS];
                for (int cell = 0; cell < RB_CELLS; cell++)
                    t[g * RB_CELLS + cell] = std::min(t[g * RB_CELLS + cell], d[cell]);
            }
            // In reach: enough marbles of every colour can come to some place of it.
            bool reachable = true;
            for (size_t g = 0; g < groups && reachable; g++) {
                int near = 0;
                for (int s = groups_[g].first; s < groups_[g].first + groups_[g].count; s++)
                    near += t[g * RB_CELLS + start_key[(size_t)s]] != FAR;
                reachable = near >= groups_[g].places;
            }
            if (reachable) {
                placement_at_.push_back(at);
                kept.push_back(std::move(t));
            }
        }
    }
    stride_ = (placement_at_.size() + 15) / 16 * 16;
    cost_.assign(groups * RB_CELLS * stride_, (int16_t)FAR_TERM);
    for (size_t p = 0; p < kept.size(); p++)
        for (size_t g = 0; g < groups; g++)
            for (int cell = 0; cell < RB_CELLS; cell++) {
                int v = kept[p][g * RB_CELLS + cell];
                cost_[(g * RB_CELLS + cell) * stride_ + p] =
                    (int16_t)(v == FAR ? (int)FAR_TERM : std::min(v, (int)TERM_CAP));
            }
    scratch_.resize(stride_);
    part_.resize(stride_);
    size_t most = 0;
    for (const Group& g : groups_)
        most = std::max(most, (size_t)g.places);
    nearest_.resize(most * stride_);
}

void Heuristic::nearest_terms(size_t g, const uint8_t* key, uint32_t* part) const
{
    const Group& gr = groups_[g];
    size_t k = (size_t)gr.places;
    int16_t* best = nearest_.data();  // row j: the (j+1)-th smallest term so far
    std::fill(best, best + k * stride_, (int16_t)FAR_TERM);
    int16_t v[MAX_STRIDE];
    // Each marble's terms go through the rows like a card through a sorted hand, every
    // placement at once.
    for (int s = gr.first; s < gr.first + gr.count; s++) {
        const int16_t* c = costs(g, key[s]);
        std::copy(c, c + stride_, v);
        for (size_t j = 0; j < k; j++) {
            int16_t* __restrict row = best + j * stride_;
            int16_t* __restrict card = v;
            for (size_t p = 0; p < stride_; p++) {
                int16_t a = row[p], b = card[p];
                row[p] = a < b ? a : b;
                card[p] = a < b ? b : a;
            }
        }
    }
    std::fill(part, part + stride_, 0u);
    for (size_t j = 0; j < k; j++)
        for (size_t p = 0; p < stride_; p++)
            part[p] += (uint32_t)best[j * stride_ + p];
}

void Heuristic::add_up(const uint8_t* key, uint32_t* sum,
                       std::vector<std::vector<uint32_t>>* parts) const
{
    size_t n = placement_at_.size();
    for (size_t p = 0; p < stride_; p++)
        sum[p] = p < n ? 0u : (uint32_t)FAR_TERM;
    for (size_t g = 0; g < groups_.size(); g++) {
        if (!exact(g)) {
            uint32_t* part = parts ? (*parts)[g].data() : part_.data();
            nearest_terms(g, key, part);
            for (size_t p = 0; p < stride_; p++)
                sum[p] += part[p];
            continue;
        }
        for (int s = groups_[g].first; s < groups_[g].first + groups_[g].count; s++) {
            const int16_t* c = costs(g, key[s]);
            for (size_t p = 0; p < stride_; p++)
                sum[p] += (uint32_t)c[p];
        }
    }
}

int Heuristic::smallest(const uint32_t* sum) const
{
    uint32_t best = FAR_TERM;
    for (size_t p = 0; p < stride_; p++)
        best = std::min(best, sum[p]);
    return best >= FAR_TERM ? INF : (int)best;
}

int Heuristic::estimate(const uint8_t* key) const
{
    if (placement_at_.empty())
        return INF;
    add_up(key, scratch_.data());
    return smallest(scratch_.data());
}

void Heuristic::prepare(const uint8_t* key, Base* base) const
{
    base->sum.resize(stride_);
    base->part.resize(groups_.size());
    for (size_t g = 0; g < groups_.size(); g++)
        base->part[g].resize(exact(g) ? 0 : stride_);
    if (placement_at_.empty()) {
        base->value = INF;
        return;
    }
    add_up(key, base->sum.data(), &base->part);
    base->value = smallest(base->sum.data());
}

int Heuristic::estimate_after(const Base& base, int slot, int from, int to,
                              const uint8_t* child_key) const
{
    int g = slot_group_[(size_t)slot];
    if (g < 0)
        return base.value;  // a marble the figure does not ask for
    if (placement_at_.empty())
        return INF;
    const uint32_t* sum = base.sum.data();
    uint32_t best = FAR_TERM;
    if (!exact((size_t)g)) {
        // The colour's share is worked out again; the other colours' stay.
        nearest_terms((size_t)g, child_key, part_.data());
        const uint32_t* old = base.part[(size_t)g].data();
        for (size_t p = 0; p < stride_; p++)
            best = std::min(best, sum[p] - old[p] + part_[p]);
        return best >= FAR_TERM ? INF : (int)best;
    }
    // The moved marble's term changes in every placement; nothing else does.
    const int16_t* a = costs((size_t)g, from);
    const int16_t* b = costs((size_t)g, to);
    for (size_t p = 0; p < stride_; p++)
        best = std::min(best, sum[p] - (uint32_t)a[p] + (uint32_t)b[p]);
    return best >= FAR_TERM ? INF : (int)best;
}
