// The A* estimate over relaxed single-marble moves, minimised over the figure's offsets.
#include "heuristic.h"

#include <string.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "statestore.h"  // KEY_SLACK

#ifdef __SSE2__
#include <emmintrin.h>
#endif

enum { FAR = 255 };  // a distance table's "out of reach"

// Eight terms side by side, for the loops the compiler does not vectorise by itself: one
// SSE2 register on x86-64, plain code elsewhere.
typedef int16_t V8 __attribute__((vector_size(16)));
typedef int32_t V8w __attribute__((vector_size(32)));
// Four 32-bit terms side by side, for strongest's filter.
typedef int32_t V4 __attribute__((vector_size(16)));
typedef int16_t V4h __attribute__((vector_size(8)));

// A vector from an array of its lanes' type, and back; lane by lane the smaller and the
// larger of two, for any of the vector types above.
template <class V, class T>
static V load_lanes(const T* p)
{
    V v;
    memcpy(&v, p, sizeof v);
    return v;
}
template <class T, class V>
static void store_lanes(T* p, V v)
{
    memcpy(p, &v, sizeof v);
}
template <class V>
static V min_lanes(V a, V b)
{
    return a < b ? a : b;
}
template <class V>
static V max_lanes(V a, V b)
{
    return a < b ? b : a;
}
static V8 load8(const int16_t* p) { return load_lanes<V8>(p); }
static V4 load4(const uint32_t* p) { return load_lanes<V4>(p); }
// The smallest of v's lanes. Halves and quarters swap as 32-bit lanes, and the last swap
// leaves the high half alone: one SSE2 instruction each.
static int least8(V8 v)
{
    typedef int32_t Q __attribute__((vector_size(16)));
    v = min_lanes(v, (V8)__builtin_shufflevector((Q)v, (Q)v, 2, 3, 0, 1));
    v = min_lanes(v, (V8)__builtin_shufflevector((Q)v, (Q)v, 1, 0, 3, 2));
    return min_lanes(v, __builtin_shufflevector(v, v, 1, 0, 3, 2, 4, 5, 6, 7))[0];
}

// Relaxed graph nodes: a marble resting on a cell, or starting a leg from it in a dir.
static int rest_node(int cell) { return cell; }
static int leg_node(int cell, int dir) { return RB_CELLS + cell * 4 + dir; }
enum { NODES = RB_CELLS * 5 };

namespace {
struct Edge {
    int to, cost;
};
}  // namespace

void Heuristic::build_distances(const RulesBoard& start, std::vector<uint8_t>* out)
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

    std::vector<uint8_t>& dist = *out;
    dist.assign((size_t)RB_CELLS * RB_CELLS, FAR);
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
                    dist[(size_t)target * RB_CELLS + cell] =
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

std::vector<std::vector<bool>> Heuristic::resting_cells(const KeyLayout& layout,
                                                        const uint8_t* key) const
{
    std::vector<std::vector<bool>> reach(layout.group_start.size() - 1,
                                         std::vector<bool>(RB_CELLS, false));
    for (size_t g = 0; g + 1 < layout.group_start.size(); g++)
        for (int s = layout.group_start[g]; s < layout.group_start[g + 1]; s++)
            for (int cell = 0; cell < RB_CELLS; cell++)
                if (cell == key[s] || distance(key[s], cell) < INF)
                    reach[g][(size_t)cell] = true;
    return reach;
}

std::vector<std::vector<bool>> Heuristic::resting_cells(const KeyLayout& layout,
                                                        const RulesBoard& board) const
{
    std::vector<uint8_t> key((size_t)layout.key_len + KEY_SLACK, 0);
    key_encode(layout, &board, key.data());
    return resting_cells(layout, key.data());
}

Heuristic::Heuristic(const RulesBoard& start, const KeyLayout& layout)
{
    std::shared_ptr<Tables> t = std::make_shared<Tables>();
    tables_ = t;
    build_distances(start, &t->dist);
    dist_ = t->dist.data();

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
    slot_.assign((size_t)layout.marbles, Slot{nullptr, 0});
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
    for (const Group& g : groups_) {
        most_places_ = std::max(most_places_, (size_t)g.places);
        competing_ = competing_ || g.places >= 2;
    }
    assign_ = competing_;
    place_cell_.assign(placement_at_.size() * groups * most_places_, 0);
    for (size_t p = 0; p < placement_at_.size(); p++) {
        std::vector<size_t> filled(groups, 0);
        for (int k = 0; k < start.fig_places; k++) {
            size_t g = 0;
            for (int c = 0; c < (uint8_t)start.fig_colour[k]; c++)
                g += wanted[c] ? 1 : 0;
            place_cell_[(p * groups + g) * most_places_ + filled[g]++] =
                (uint8_t)(placement_at_[p] + start.fig_delta[k]);
        }
    }
    // fill_by_subsets' terms: per colour of two to six places, per placement and cell, a
    // marble's terms to each place side by side.
    fill_at_.assign(groups, 0);
    size_t fill_size = 0;
    for (size_t g = 0; g < groups; g++) {
        if (groups_[g].places >= 2 && groups_[g].places <= 6) {
            fill_at_[g] = fill_size;
            fill_size += placement_at_.size() * RB_CELLS * 8;
        }
    }
    t->fill_terms.assign(fill_size, 0);
    fill_terms_ = t->fill_terms.data();
    for (size_t g = 0; g < groups; g++) {
        if (groups_[g].places < 2 || groups_[g].places > 6)
            continue;
        for (size_t p = 0; p < placement_at_.size(); p++) {
            const uint8_t* place = &place_cell_[(p * groups + g) * most_places_];
            int16_t* terms = &t->fill_terms[fill_at_[g] + p * RB_CELLS * 8];
            for (int j = 0; j < groups_[g].places; j++) {
                const uint8_t* d = &dist_[(size_t)place[j] * RB_CELLS];
                for (int cell = 0; cell < RB_CELLS; cell++)
                    terms[(size_t)cell * 8 + (size_t)j] = (int16_t)(
                        d[cell] == FAR ? (int)NEAR_FAR : std::min((int)d[cell], (int)TERM_CAP));
            }
        }
    }
    stride_ = (placement_at_.size() + 7) / 8 * 8;
    place_rows_.assign(groups, {});
    if (competing_) {
        t->place_cost.assign((size_t)start.fig_places * RB_CELLS * stride_, (int16_t)FAR_TERM);
        place_cost_ = t->place_cost.data();
        for (int k = 0; k < start.fig_places; k++) {
            size_t g = 0;
            for (int c = 0; c < (uint8_t)start.fig_colour[k]; c++)
                g += wanted[c] ? 1 : 0;
            place_rows_[g].push_back(place_cost_ + (size_t)k * RB_CELLS * stride_);
            for (size_t p = 0; p < placement_at_.size(); p++) {
                const uint8_t* d = &dist_[(size_t)(placement_at_[p] + start.fig_delta[k]) * RB_CELLS];
                for (int cell = 0; cell < RB_CELLS; cell++)
                    t->place_cost[((size_t)k * RB_CELLS + cell) * stride_ + p] =
                        (int16_t)(d[cell] == FAR ? (int)FAR_TERM : std::min((int)d[cell], (int)TERM_CAP));
            }
        }
    }
    t->cost.assign(groups * RB_CELLS * stride_, (int16_t)FAR_TERM);
    cost_ = t->cost.data();
    for (size_t p = 0; p < kept.size(); p++)
        for (size_t g = 0; g < groups; g++)
            for (int cell = 0; cell < RB_CELLS; cell++) {
                int v = kept[p][g * RB_CELLS + cell];
                t->cost[(g * RB_CELLS + cell) * stride_ + p] =
                    (int16_t)(v == FAR ? (int)FAR_TERM : std::min(v, (int)TERM_CAP));
            }
    // Base::near: the sums, then two rows per colour with more marbles than places.
    near_size_ = stride_;
    kth_at_.assign(groups, 0);
    for (size_t g = 0; g < groups; g++) {
        if (!exact(g)) {
            kth_at_[g] = near_size_;
            near_size_ += 2 * stride_;
        }
    }
    sum_size_ = groups * stride_;
    static const Terms nearest[] = {nullptr,
                                    terms_by<&Heuristic::nearest_of<1>>,
                                    terms_by<&Heuristic::nearest_of<2>>,
                                    terms_by<&Heuristic::nearest_of<3>>,
                                    terms_by<&Heuristic::nearest_of<4>>,
                                    terms_by<&Heuristic::nearest_of<5>>,
                                    terms_by<&Heuristic::nearest_of<6>>};
    terms_.assign(groups, terms_by<&Heuristic::nearest_many>);
    for (size_t g = 0; g < groups; g++) {
        if (exact(g))
            terms_[g] = terms_by<&Heuristic::exact_terms>;
        else if (groups_[g].places <= 6)
            terms_[g] = nearest[groups_[g].places];
    }
    // Two to six places, by far the most common, go straight to the fill by subsets;
    // more than three of them only with fewer than MOST_MARBLES marbles.
    static int32_t (*const by_places[])(const int16_t*, const uint8_t*, int) = {
        fill_by_subsets<2>, fill_by_subsets<3>, fill_by_subsets<4>, fill_by_subsets<5>,
        fill_by_subsets<6>};
    // Four to six places go by bytes first: per placement and cell, a marble's term to
    // each place in all sixteen bytes, the way the fill adds it (so that it need not
    // spread it itself), BYTE_FULL out of reach; for the four lowest places BYTE_FULL in
    // the bytes of the subsets without the place, so that it can only go to those that
    // hold it.
    static_assert((int)TERM_CAP < (int)BYTE_FULL, "a term in reach fits a byte");
    static int32_t (*const in_bytes[])(const uint8_t*, const uint8_t*, int) = {
        fill_by_subsets_in_bytes<4>, fill_by_subsets_in_bytes<5>, fill_by_subsets_in_bytes<6>};
    std::vector<size_t> bytes_at(groups, 0);
    size_t bytes_size = 0;
    for (size_t g = 0; g < groups; g++) {
        const int k = groups_[g].places, m = groups_[g].count;
        if (k >= 4 && k <= 6 && m < MOST_MARBLES) {
            bytes_at[g] = bytes_size;
            bytes_size += placement_at_.size() * RB_CELLS * (size_t)k * 16;
        }
    }
    t->fill_bytes.assign(bytes_size, 0);
    fill_.assign(groups, Fill{nullptr, nullptr, nullptr, nullptr});
    for (size_t g = 0; g < groups; g++) {
        const int k = groups_[g].places, m = groups_[g].count;
        if (k >= 2 && k <= 6 && (k <= 3 || m < MOST_MARBLES))
            fill_[g] = Fill{by_places[k - 2], fill_terms_ + fill_at_[g], nullptr, nullptr};
        if (k < 4 || k > 6 || m >= MOST_MARBLES)
            continue;
        uint8_t* bytes = &t->fill_bytes[bytes_at[g]];
        for (size_t p = 0; p < placement_at_.size(); p++) {
            const uint8_t* place = &place_cell_[(p * groups + g) * most_places_];
            for (int j = 0; j < k; j++) {
                const uint8_t* d = &dist_[(size_t)place[j] * RB_CELLS];
                for (int cell = 0; cell < RB_CELLS; cell++) {
                    const int term =
                        d[cell] == FAR ? (int)BYTE_FULL : std::min((int)d[cell], (int)TERM_CAP);
                    uint8_t* row =
                        &bytes[((p * RB_CELLS + (size_t)cell) * (size_t)k + (size_t)j) * 16];
                    for (int l = 0; l < 16; l++)
                        row[l] = (uint8_t)(j < 4 && !(l >> j & 1) ? (int)BYTE_FULL : term);
                }
            }
        }
        fill_[g].in_bytes = in_bytes[k - 4];
        fill_[g].bytes = bytes;
    }
    if (!placement_at_.empty())
        for (size_t g = 0; g < groups; g++)
            for (int s = groups_[g].first; s < groups_[g].first + groups_[g].count; s++)
                slot_[(size_t)s] = Slot{costs(g, 0), kth_at_[g]};
    pad_.assign(stride_, (int16_t)FAR_TERM);
    zeros_.assign(stride_, 0);  // exact_terms' missing marbles
    std::fill_n(pad_.begin(), placement_at_.size(), (int16_t)0);
    pad_top_.assign(stride_, INT16_MAX);
    std::fill_n(pad_top_.begin(), placement_at_.size(), (int16_t)0);
    if (groups <= 64)
        for (size_t g = 0; g < groups; g++)
            (groups_[g].places == 1 ? single_ : several_) |= 1ull << g;
    pairs_only_ = true;
    for (const Group& g : groups_)
        pairs_only_ = pairs_only_ && g.places <= 2;
    part_.resize(groups * stride_);
    tight_.resize(stride_);
}

// Lanes moved up by S: lane l takes lane l - S, the lowest S lanes come in empty.
static constexpr int16_t lane_from(int l, int s) { return (int16_t)(l >= s ? l - s : 8); }
template <int S>
static V8 lanes_up(V8 v)
{
    return __builtin_shufflevector(v, V8{}, lane_from(0, S), lane_from(1, S), lane_from(2, S),
                                   lane_from(3, S), lane_from(4, S), lane_from(5, S),
                                   lane_from(6, S), lane_from(7, S));
}
// Lanes moved down by S: lane l takes lane l + S, the highest S lanes come in empty.
static constexpr int16_t lane_to(int l, int s) { return (int16_t)(l + s < 8 ? l + s : 8); }
template <int S>
static V8 lanes_down(V8 v)
{
    return __builtin_shufflevector(v, V8{}, lane_to(0, S), lane_to(1, S), lane_to(2, S),
                                   lane_to(3, S), lane_to(4, S), lane_to(5, S), lane_to(6, S),
                                   lane_to(7, S));
}
template <int J>
static V8 lane_everywhere(V8 v)
{
    return __builtin_shufflevector(v, v, J, J, J, J, J, J, J, J);
}
// f(J) for J = 0 .. N-1, each J a constant.
template <typename F, int... J>
static void each_of(F f, std::integer_sequence<int, J...>)
{
    (void)f;  // for none
    (f(std::integral_constant<int, J>()), ...);
}
template <int N, typename F>
static void each_below(F f)
{
    each_of(f, std::make_integer_sequence<int, N>());
}

template <int K>
int32_t Heuristic::fill_by_subsets(const int16_t* terms, const uint8_t* cell, int m)
{
    // Subset s of the places is lane s % 8 of vector s / 8: the places below 3 are
    // lanes apart, the others whole vectors apart.
    enum { W = K <= 3 ? 1 : 1 << (K - 3), LOW = K < 3 ? K : 3 };
    // Not filled yet: above every fill, and two of it and a term still fit in 16 bits.
    enum : int32_t { NONE = 1 << 13 };
    static_assert(K >= 2 && K <= 6, "one to eight vectors");
    static_assert(K * (int32_t)TERM_CAP < NEAR_FAR, "a fill in reach stays below NEAR_FAR");
    static_assert(K * NEAR_FAR < NONE, "any fill stays below NONE");
    static_assert(2 * NONE + NEAR_FAR <= INT16_MAX, "no overflow");
    const V8 none = (int16_t)NONE - V8{};
    const V8 lane = {0, 1, 2, 3, 4, 5, 6, 7};
    auto term = [&](int i) { return load8(terms + (size_t)cell[i] * 8); };
    // The first marble fills one place alone: each single place's subset costs its term,
    // the empty one nothing, the others are not filled yet. Whole-register shifts and
    // masks, which SSE2 has, rather than lane by lane.
    V8 best[W];
    for (int w = 0; w < W; w++)
        best[w] = none;
    {
        const V8 first = term(0);
        const V8 lane0 = lane == 0;
        // Lanes 1 and 2 (places 0 and 1) one lane up, lane 4 (place 2) two; lane 0 the
        // empty subset, the others not filled.
        V8 singles = (lanes_up<1>(first) & ((lane == 1) | (lane == 2))) |
                     (none & ~(lane0 | (lane == 1) | (lane == 2)));
        if constexpr (LOW > 2)
            singles = (singles & ~(lane == 4)) | (lanes_up<2>(first) & (lane == 4));
        best[0] = singles;
        each_below<K>([&](auto j) {
            if constexpr (j >= 3)
                best[1 << (j - 3)] = (lanes_down<j>(first) & lane0) | (none & ~lane0);
        });
    }
    // A low place can only be given to the lanes whose subset holds it: the others get
    // NONE on top, which never wins.
    V8 lacks[LOW];
    each_below<LOW>([&](auto j) { lacks[j] = none & ((lane & (1 << j)) == 0); });
    // Each marble may fill one place of a subset, the rest filled before it; every subset
    // at once, from the fills before this marble. Vectors go downwards, as each takes from
    // those below it. Near the end only subsets that the marbles left can still complete
    // count: those of at least `need` high places.
    auto next = [&](int i, int need) {
        const V8 t = term(i);
        V8 to[K], low[LOW];
        each_below<K>([&](auto j) { to[j] = lane_everywhere<j>(t); });
        each_below<LOW>([&](auto j) { low[j] = to[j] + lacks[j]; });
        for (int w = W - 1; w >= 0; w--) {
            if (__builtin_popcount((unsigned)w) < need)
                continue;
            V8 was = best[w], now = was;
            each_below<LOW>([&](auto j) { now = min_lanes(now, lanes_up<1 << j>(was) + low[j]); });
            for (int j = 3; j < K; j++)
                if (w >> (j - 3) & 1)
                    now = min_lanes(now, best[w ^ (1 << (j - 3))] + to[j]);
            best[w] = now;
        }
    };
    const int every = m - (K - LOW);  // the marbles before it fill subsets of any kind
    int i = 1;
    for (; i < every; i++)
        next(i, 0);
    for (; i < m; i++)
        next(i, i - every + 1);
    // Out of reach counted NEAR_FAR instead of FAR_TERM: either is above every sum of
    // terms in reach, so the cheapest fill is the same one, and how many of its terms
    // are out of reach and what the others add up to come apart again.
    const uint32_t fill = (uint32_t)best[W - 1][(1 << LOW) - 1];
    return (int32_t)(fill / NEAR_FAR * FAR_TERM + fill % NEAR_FAR);
}

// Sixteen bytes side by side, with unsigned sums that stop at 255: one SSE2 instruction;
// plain code elsewhere.
typedef uint8_t B16 __attribute__((vector_size(16)));
static B16 add_bytes_saturated(B16 a, B16 b)
{
#ifdef __SSE2__
    return (B16)_mm_adds_epu8((__m128i)a, (__m128i)b);
#else
    B16 s = a + b;
    return s | (B16)(s < a);
#endif
}
static constexpr int8_t byte_from(int l, int s) { return (int8_t)(l >= s ? l - s : 16); }
template <int S>
static B16 bytes_up(B16 v)
{
    return __builtin_shufflevector(v, B16{}, byte_from(0, S), byte_from(1, S), byte_from(2, S),
                                   byte_from(3, S), byte_from(4, S), byte_from(5, S),
                                   byte_from(6, S), byte_from(7, S), byte_from(8, S),
                                   byte_from(9, S), byte_from(10, S), byte_from(11, S),
                                   byte_from(12, S), byte_from(13, S), byte_from(14, S),
                                   byte_from(15, S));
}
template <int J>
static B16 byte_everywhere(B16 v)
{
    return __builtin_shufflevector(v, v, J, J, J, J, J, J, J, J, J, J, J, J, J, J, J, J);
}

template <int K>
int32_t Heuristic::fill_by_subsets_in_bytes(const uint8_t* terms, const uint8_t* cell, int m)
{
    // As fill_by_subsets, with subset s in byte s % 16 of vector s / 16: the places below
    // 4 are bytes apart, the others whole vectors apart. Not filled yet is BYTE_FULL,
    // where every sum stops: a fill below it is exact, as every step of it is no more.
    enum { W = 1 << (K - 4), LOW = 4 };
    static_assert(K >= 4 && K <= 6, "one to four vectors");
    const B16 full = (uint8_t)BYTE_FULL - B16{};
    const B16 lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const B16 lane0 = (B16)(lane == 0);
    auto term = [&](int i, int j) {
        return load_lanes<B16>(terms + ((size_t)cell[i] * K + (size_t)j) * 16);
    };
    B16 best[W];
    for (int w = 0; w < W; w++)
        best[w] = full;
    {
        B16 singles = full & ~lane0;
        each_below<LOW>([&](auto j) {
            const B16 at = (B16)(lane == (1 << j));
            singles = (singles & ~at) | (term(0, j) & at);
        });
        best[0] = singles;
        each_below<K>([&](auto j) {
            if constexpr (j >= LOW)
                best[1 << (j - LOW)] = (term(0, j) & lane0) | (full & ~lane0);
        });
    }
    auto next = [&](int i, int need) {
        B16 to[K];
        each_below<K>([&](auto j) { to[j] = term(i, j); });
        const B16* low = to;
        for (int w = W - 1; w >= 0; w--) {
            if (__builtin_popcount((unsigned)w) < need)
                continue;
            B16 was = best[w], now = was;
            each_below<LOW>([&](auto j) {
                now = min_lanes(now, add_bytes_saturated(bytes_up<1 << j>(was), low[j]));
            });
            for (int j = LOW; j < K; j++)
                if (w >> (j - LOW) & 1)
                    now = min_lanes(now, add_bytes_saturated(best[w ^ (1 << (j - LOW))], to[j]));
            best[w] = now;
        }
    };
    const int every = m - (K - LOW);
    int i = 1;
    for (; i < every; i++)
        next(i, 0);
    for (; i < m; i++)
        next(i, i - every + 1);
    return best[W - 1][15];
}

// Inline in strongest, which calls it for every placement it fills.
__attribute__((always_inline)) inline int32_t Heuristic::assignment(size_t g, size_t p,
                                                                     const uint8_t* key) const
{
    const Fill& f = fill_[g];
    if (f.in_bytes) {
        const int32_t fill =
            f.in_bytes(f.bytes + p * RB_CELLS * (size_t)groups_[g].places * 16,
                       key + groups_[g].first, groups_[g].count);
        if (fill < BYTE_FULL)
            return fill;
    }
    if (f.fill)
        return f.fill(f.terms + p * RB_CELLS * 8, key + groups_[g].first, groups_[g].count);
    return assignment_otherwise(g, p, key);
}

int32_t Heuristic::assignment_otherwise(size_t g, size_t p, const uint8_t* key) const
{
    enum { MOST = MOST_MARBLES };
    const Group& gr = groups_[g];
    const int k = gr.places, m = gr.count;
    const uint8_t* place = &place_cell_[(p * groups_.size() + g) * most_places_];
    const uint8_t* cell = key + gr.first;
    auto cost = [&](int j, int i) -> int32_t {
        int v = dist_[(size_t)place[j] * RB_CELLS + cell[i]];
        return v == FAR ? (int32_t)FAR_TERM : std::min(v, (int)TERM_CAP);
    };
    if (k == 1) {
        int32_t best = FAR_TERM;
        for (int i = 0; i < m; i++)
            best = std::min(best, cost(0, i));
        return best;
    }
    if (k > 3 && m >= MOST)
        return 0;  // never on a real map; 0 is still a lower bound
    // The Hungarian method with potentials, places as rows and marbles as columns
    // (k <= m): exact, and k^2 m steps on a few marbles.
    int32_t u[MOST + 1] = {0}, v[MOST + 1] = {0}, minv[MOST + 1];
    int row_of[MOST + 1] = {0}, way[MOST + 1] = {0};
    bool used[MOST + 1];
    const int32_t BIG = INT32_MAX / 4;
    for (int r = 1; r <= k; r++) {
        row_of[0] = r;
        int j0 = 0;
        std::fill(minv, minv + m + 1, BIG);
        std::fill(used, used + m + 1, false);
        do {
            used[j0] = true;
            int r0 = row_of[j0], j1 = 0;
            int32_t delta = BIG;
            for (int j = 1; j <= m; j++) {
                if (used[j])
                    continue;
                int32_t cur = cost(r0 - 1, j - 1) - u[r0] - v[j];
                if (cur < minv[j]) {
                    minv[j] = cur;
                    way[j] = j0;
                }
                if (minv[j] < delta) {
                    delta = minv[j];
                    j1 = j;
                }
            }
            for (int j = 0; j <= m; j++) {
                if (used[j]) {
                    u[row_of[j]] += delta;
                    v[j] -= delta;
                } else {
                    minv[j] -= delta;
                }
            }
            j0 = j1;
        } while (row_of[j0] != 0);
        do {
            int j1 = way[j0];
            row_of[j0] = row_of[j1];
            j0 = j1;
        } while (j0);
    }
    return -v[0];
}

// Non-negative 32-bit lanes cut at INT16_MAX into 16 bits: one SSE2 instruction.
static V8 pack_cut(V4 lo, V4 hi)
{
#ifdef __SSE2__
    return (V8)_mm_packs_epi32((__m128i)lo, (__m128i)hi);
#else
    const V4 top = INT16_MAX - V4{};
    return __builtin_convertvector(
        __builtin_shufflevector(min_lanes(lo, top), min_lanes(hi, top), 0, 1, 2, 3, 4, 5, 6, 7),
        V8);
#endif
}
// Each lane the sum of a's and b's, cut at cap: non-negative lanes of at most 2^14 each,
// whose sum may just pass INT16_MAX, so SSE2 adds them saturated.
static V8 add_cut(V8 a, V8 b, V8 cap)
{
#ifdef __SSE2__
    return min_lanes((V8)_mm_adds_epi16((__m128i)a, (__m128i)b), cap);
#else
    return __builtin_convertvector(min_lanes(__builtin_convertvector(a, V8w) +
                                                 __builtin_convertvector(b, V8w),
                                             __builtin_convertvector(cap, V8w)),
                                   V8);
#endif
}
// Two bits for each lane of a comparison's result that is set (lane l: bits 2l, 2l + 1).
static unsigned lanes_set(V8 v)
{
#ifdef __SSE2__
    return (unsigned)_mm_movemask_epi8((__m128i)v);
#else
    unsigned bits = 0;
    for (int l = 0; l < 8; l++)
        bits |= v[l] ? 3u << (2 * l) : 0u;
    return bits;
#endif
}

template <int P>
void Heuristic::add_near_places(size_t g, const uint8_t* key, const uint32_t* mine,
                                int16_t* tight) const
{
    // 16 placements at a time (8 for the last few), so that each place's nearest marble
    // stays in registers while the marbles go by; for up to six places (P of them), every
    // place's at once, each marble's row read once. Out of reach counts half FAR_TERM,
    // and the sum stops at FAR_TERM, so that 16 bits hold it (both still lower bounds).
    const V8 far = (int16_t)FAR_TERM - V8{}, half = (int16_t)(FAR_TERM / 2) - V8{};
    const int16_t* const* place_row = place_rows_[g].data();
    const size_t places = place_rows_[g].size();
    const uint8_t* cell = key + groups_[g].first;
    const int m = groups_[g].count;
    const size_t n = placement_at_.size();
    auto block = [&](size_t b, auto chains) {
        constexpr int C = chains;
        V8 total[C];
        for (int c = 0; c < C; c++)
            total[c] = V8{};
        auto add = [&](const V8* near) {
            for (int c = 0; c < C; c++)
                total[c] = min_lanes(total[c] + min_lanes(near[c], half), far);
        };
        if constexpr (P > 0) {
            const int16_t* row[P];
            V8 near[P][C];
            each_below<P>([&](auto j) {
                row[j] = place_row[j] + b;
                for (int c = 0; c < C; c++)
                    near[j][c] = far;
            });
            for (int t = 0; t < m; t++) {
                const size_t at = (size_t)cell[t] * stride_;
                each_below<P>([&](auto j) {
                    for (int c = 0; c < C; c++)
                        near[j][c] = min_lanes(near[j][c], load8(row[j] + at + 8 * c));
                });
            }
            each_below<P>([&](auto j) { add(near[j]); });
        } else {
            for (size_t j = 0; j < places; j++) {
                const int16_t* row = place_row[j] + b;
                V8 near[C];
                for (int c = 0; c < C; c++)
                    near[c] = far;
                for (int t = 0; t < m; t++) {
                    const int16_t* cost = row + (size_t)cell[t] * stride_;
                    for (int c = 0; c < C; c++)
                        near[c] = min_lanes(near[c], load8(cost + 8 * c));
                }
                add(near);
            }
        }
        // Mine cut at FAR_TERM too: out of reach either way.
        for (int c = 0; c < C; c++) {
            const size_t p = b + 8 * (size_t)c;
            const V8 own = min_lanes(pack_cut(load4(mine + p), load4(mine + p + 4)), far);
            store_lanes(tight + p, add_cut(load8(tight + p), max_lanes(own, total[c]), far));
        }
    };
    size_t b = 0;
    for (; b + 8 < n; b += 16)
        block(b, std::integral_constant<int, 2>());
    if (b < n)
        block(b, std::integral_constant<int, 1>());
}

void Heuristic::add_pair_fills(size_t g, const uint8_t* key, int16_t* tight) const
{
    // The cheapest two distinct marbles, one for each place, are each place's nearest
    // marble, unless both have the same one: then it goes to one of them and the other
    // takes its second nearest (the same term when two marbles tie for nearest). So the
    // marbles go by keeping each place's nearest term, its second nearest and whose the
    // nearest is (the first of those that tie), 16 placements at a time (8 for the last
    // few); out of reach counts FAR_TERM, and every sum stops there.
    const V8 far = (int16_t)FAR_TERM - V8{};
    const int16_t* const row[2] = {place_rows_[g][0], place_rows_[g][1]};
    const uint8_t* cell = key + groups_[g].first;
    const int m = groups_[g].count;
    const size_t n = placement_at_.size();
    auto block = [&](size_t b, auto chains) {
        constexpr int C = chains;
        V8 near[2][C], next[2][C], whose[2][C];
        for (int j = 0; j < 2; j++)
            for (int c = 0; c < C; c++)
                near[j][c] = next[j][c] = far, whose[j][c] = -1 - V8{};
        for (int t = 0; t < m; t++) {
            const size_t at = (size_t)cell[t] * stride_ + b;
            const V8 me = (int16_t)t - V8{};
            for (int j = 0; j < 2; j++) {
                for (int c = 0; c < C; c++) {
                    const V8 cost = load8(row[j] + at + 8 * c);
                    const V8 closer = cost < near[j][c];
                    next[j][c] = min_lanes(next[j][c], max_lanes(near[j][c], cost));
                    near[j][c] = min_lanes(near[j][c], cost);
                    whose[j][c] = (whose[j][c] & ~closer) | (me & closer);
                }
            }
        }
        for (int c = 0; c < C; c++) {
            const V8 same = whose[0][c] == whose[1][c];
            const V8 apart = add_cut(near[0][c], near[1][c], far);
            const V8 shared = min_lanes(add_cut(near[0][c], next[1][c], far),
                                        add_cut(next[0][c], near[1][c], far));
            const size_t p = b + 8 * (size_t)c;
            store_lanes(tight + p,
                        add_cut(load8(tight + p), (shared & same) | (apart & ~same), far));
        }
    };
    size_t b = 0;
    for (; b + 8 < n; b += 16)
        block(b, std::integral_constant<int, 2>());
    if (b < n)
        block(b, std::integral_constant<int, 1>());
}

int Heuristic::strongest(int weak, const uint8_t* key, const uint32_t* parts, int enough) const
{
    const size_t n = placement_at_.size(), groups = groups_.size();
    if (!assign_ || n == 0)
        return weak;
    const Group* const group = groups_.data();
    const uint64_t single = single_, several = several_;
    auto exact_at = [&](size_t p, uint32_t best) {
        uint32_t total = 0;
        if (!parts || (single | several) == 0) {
            for (size_t g = 0; g < groups && total < best; g++)
                total += (uint32_t)assignment(g, p, key);
            return total;
        }
        // A single place takes the nearest marble: add_up's share already. The others'
        // assignments only while the sum is below the best (else it is passed over).
        for (uint64_t g = single; g; g &= g - 1)
            total += parts[(size_t)__builtin_ctzll(g) * stride_ + p];
        for (uint64_t g = several; g && total < best; g &= g - 1)
            total += (uint32_t)assignment((size_t)__builtin_ctzll(g), p, key);
        return total;
    };
    // A tighter filter first, every placement at once: per colour, the larger of the
    // marbles' nearest places and the places' nearest marbles. The assignment is no
    // smaller than either. In 16 bits, cut at FAR_TERM: a placement that comes to it
    // cannot be filled, and the sums below it stay exact.
    const V8 far = (int16_t)FAR_TERM - V8{};
    int16_t* tight = tight_.data();
    for (size_t p = 0; p < stride_; p += 8)
        store_lanes(tight + p, V8{});
    for (size_t g = 0; g < groups; g++) {
        const uint32_t* mine = part_.data();
        if (parts)
            mine = parts + g * stride_;  // add_up's
        else
            terms(g, key, part_.data());
        switch (group[g].places) {
        case 1:
            for (size_t p = 0; p < stride_; p += 8)
                store_lanes(tight + p,
                            add_cut(load8(tight + p),
                                    min_lanes(pack_cut(load4(mine + p), load4(mine + p + 4)), far),
                                    far));
            break;
        case 2:
            // Its assignment itself pays where it makes the filter the answer; among
            // colours of more places the nearest places are enough.
            if (pairs_only_)
                add_pair_fills(g, key, tight);
            else
                add_near_places<2>(g, key, mine, tight);
            break;
        case 3: add_near_places<3>(g, key, mine, tight); break;
        case 4: add_near_places<4>(g, key, mine, tight); break;
        case 5: add_near_places<5>(g, key, mine, tight); break;
        case 6: add_near_places<6>(g, key, mine, tight); break;
        default: add_near_places<0>(g, key, mine, tight); break;
        }
    }
    // The placement with the smallest filter first: its assignment is usually the best,
    // and every placement whose filter is no smaller is passed over. The padding (its
    // filter left half done) comes last of all, above every filter.
    if (n < stride_) {  // all in the last eight
        const size_t last = stride_ - 8;
        store_lanes(tight + last, max_lanes(load8(tight + last), load8(pad_top_.data() + last)));
    }
    V8 low = load8(tight);
    for (size_t p = 8; p < stride_; p += 8)
        low = min_lanes(low, load8(tight + p));
    const int least = least8(low);
    if (least >= (int)FAR_TERM)
        return INF;
    if (pairs_only_)
        return least;  // every colour's share its assignment
    const V8 at_least = (int16_t)least - V8{};
    size_t first = 0;
    unsigned hit;
    while (!(hit = lanes_set(load8(tight + first) == at_least)))
        first += 8;
    first += (size_t)__builtin_ctz(hit) / 2;
    uint32_t best = exact_at(first, 2 * FAR_TERM * (uint32_t)groups);
    tight[first] = INT16_MAX;  // done; every filter is below it
    // The others in order, eight at a time, those whose filter is below the best (a
    // filter is at most FAR_TERM, so the best compares cut at INT16_MAX).
    for (size_t b = 0; b < stride_ && (int64_t)best > (int64_t)enough; b += 8) {
        const V8 below = (int16_t)std::min(best, (uint32_t)INT16_MAX) - V8{};
        for (unsigned below_best = lanes_set(load8(tight + b) < below) & 0x5555u;
             below_best && (int64_t)best > (int64_t)enough; below_best &= below_best - 1) {
            const size_t p = b + (size_t)__builtin_ctz(below_best) / 2;
            if ((uint32_t)tight[p] < best)
                best = std::min(best, exact_at(p, best));
        }
    }
    return best >= FAR_TERM ? INF : (int)best;
}

// The k smallest terms of 16-bit rows, added up in 32 bits. Terms are at most FAR_TERM,
// so three of them still fit unsigned 16 bits: added there, then widened.
typedef uint16_t U8 __attribute__((vector_size(16)));
typedef uint32_t U8w __attribute__((vector_size(32)));
// Lanes 4q to 4q + 3 of v, zero-extended: each paired with a lane of zeros as its high
// half (the pairing SSE2 interleaves in one step).
template <int Q>
static V4 widen(V8 v)
{
    constexpr bool low_first = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    constexpr int i = 4 * Q, z = 8 + 4 * Q;  // v's lanes, and the zeros'
    return (V4)__builtin_shufflevector(v, V8{}, low_first ? i : z, low_first ? z : i,
                                       low_first ? i + 1 : z + 1, low_first ? z + 1 : i + 1,
                                       low_first ? i + 2 : z + 2, low_first ? z + 2 : i + 2,
                                       low_first ? i + 3 : z + 3, low_first ? z + 3 : i + 3);
}
template <int K>
static void add_rows(const V8* row, uint32_t* out)
{
    static_assert(3 * (uint32_t)(1 << 14) <= UINT16_MAX, "three terms fit 16 bits");
    U8w total = U8w{};
    for (int j = 0; j < K; j += 3) {
        U8 three = (U8)row[j];
        for (int i = j + 1; i < j + 3 && i < K; i++)
            three += (U8)row[i];
        total += __builtin_convertvector(three, U8w);
    }
    memcpy(out, &total, sizeof total);
}

template <int K>
void Heuristic::nearest_of(size_t g, const uint8_t* key, uint32_t* part, int16_t* kth,
                           int16_t* step) const
{
    static_assert(FAR_TERM == 1 << 14, "add_rows' terms");
    enum { R = K + 1 };  // the (k+1)-th too
    const Group& gr = groups_[g];
    const uint8_t* cell = key + gr.first;
    const int m = gr.count;  // at least R
    const V8 dead = (int16_t)DEAD - V8{};
    const int16_t* const row0 = costs(g, 0);  // cell c's row n further on for each c
    const size_t n = stride_;
    // Each marble's terms go through the rows like a card through a sorted hand, 16
    // placements at a time (two cards, for two chains at once; one for the last eight).
    // The first R marbles find the rows past them empty: each goes past those before it,
    // onto the next.
    auto block = [&](size_t b, auto chains) {
        constexpr int C = chains;
        V8 row[C][R + 1];  // the last catches the card that falls off the end, unread
        auto deal = [&](const int16_t* c, auto upto) {
            V8 card[C];
            for (int h = 0; h < C; h++)
                card[h] = load8(c + 8 * h);
            each_below<upto>([&](auto j) {
                for (int h = 0; h < C; h++) {
                    V8 was = row[h][j];
                    row[h][j] = min_lanes(was, card[h]);
                    card[h] = max_lanes(was, card[h]);
                }
            });
            for (int h = 0; h < C; h++)
                row[h][upto] = card[h];
        };
        const int16_t* at = row0 + b;
        each_below<R>([&](auto t) { deal(at + (size_t)cell[t] * n, t); });
        for (int t = R; t < m; t++)
            deal(at + (size_t)cell[t] * n, std::integral_constant<int, R>());
        for (int h = 0; h < C; h++) {
            add_rows<K>(row[h], part + b + 8 * h);
            if (kth) {
                store_lanes(kth + b + 8 * h, row[h][K - 1]);
                store_lanes(step + b + 8 * h, min_lanes(row[h][K], dead) - row[h][K - 1]);
            }
        }
    };
    size_t b = 0;
    for (; b + 16 <= stride_; b += 16)
        block(b, std::integral_constant<int, 2>());
    if (b < stride_)
        block(b, std::integral_constant<int, 1>());
}

void Heuristic::nearest_many(size_t g, const uint8_t* key, uint32_t* part, int16_t* kth,
                             int16_t* step) const
{
    const Group& gr = groups_[g];
    size_t k = (size_t)gr.places;
    size_t rows = k + 1;  // the (k+1)-th too
    const V8 far = (int16_t)FAR_TERM - V8{}, dead = (int16_t)DEAD - V8{};
    // As nearest_of, the rows in memory.
    auto block = [&](size_t b, auto chains) {
        constexpr int C = chains;
        V8 best[RB_FIG_MAX + 1][C];  // row j: the (j+1)-th smallest term so far
        for (size_t j = 0; j < rows; j++)
            for (int h = 0; h < C; h++)
                best[j][h] = far;
        for (int t = 0; t < gr.count; t++) {
            const int16_t* c = costs(g, key[gr.first + t]) + b;
            V8 card[C];
            for (int h = 0; h < C; h++)
                card[h] = load8(c + 8 * h);
            size_t upto = std::min(rows, (size_t)t + 1);
            for (size_t j = 0; j < upto; j++) {
                for (int h = 0; h < C; h++) {
                    V8 was = best[j][h];
                    best[j][h] = min_lanes(was, card[h]);
                    card[h] = max_lanes(was, card[h]);
                }
            }
        }
        for (int h = 0; h < C; h++) {
            V8w total = V8w{};
            for (size_t j = 0; j < k; j++)
                total += __builtin_convertvector(best[j][h], V8w);
            for (size_t l = 0; l < 8; l++)
                part[b + 8 * h + l] = (uint32_t)total[l];
            if (kth) {
                store_lanes(kth + b + 8 * h, best[k - 1][h]);
                store_lanes(step + b + 8 * h, min_lanes(best[k][h], dead) - best[k - 1][h]);
            }
        }
    };
    size_t b = 0;
    for (; b + 16 <= stride_; b += 16)
        block(b, std::integral_constant<int, 2>());
    if (b < stride_)
        block(b, std::integral_constant<int, 1>());
}

// Saturating 16-bit steps for add_up: unsigned 16-bit sums and minimums that stop at
// UINT16_MAX. SSE2 has each in one or two instructions; plain code elsewhere.
static V8 add_saturated(V8 a, V8 b)
{
#ifdef __SSE2__
    return (V8)_mm_adds_epu16((__m128i)a, (__m128i)b);
#else
    U8 s = (U8)a + (U8)b;
    return (V8)(s | (U8)(s < (U8)a));
#endif
}
static V8 unsigned_min(V8 a, V8 b)
{
#ifdef __SSE2__
    // Unsigned lanes: the values run past INT16_MAX, where signed ones would overflow.
    return (V8)((U8)a - (U8)_mm_subs_epu16((__m128i)a, (__m128i)b));
#else
    return (V8)((U8)a < (U8)b ? (U8)a : (U8)b);
#endif
}

// Inline in prepare, which calls it for every expanded state.
__attribute__((always_inline)) inline int Heuristic::add_up(const uint8_t* key, uint32_t* parts,
                                                          int16_t* near) const
{
    const size_t groups = groups_.size();
    for (size_t g = 0; g < groups; g++) {
        uint32_t* part = parts + g * stride_;
        if (near)
            terms(g, key, part, near + kth_at_[g], near + kth_at_[g] + stride_);
        else
            terms(g, key, part);
    }
    // The shares added up in 16 bits, eight placements at a time, and cut at SUM_CAP:
    // near's, and the smallest in reach is the same among them. Each share is cut at
    // INT16_MAX and the sum stops at UINT16_MAX, both above SUM_CAP, so that every sum
    // below SUM_CAP is exact and every other one comes to SUM_CAP.
    static_assert((int32_t)SUM_CAP <= INT16_MAX, "cut sums compare as signed 16 bits");
    const size_t n = stride_;
    const int16_t* pad = pad_.data();
    const V8 cap = (int16_t)SUM_CAP - V8{};
    V8 least = cap;
    // Written for G colours (0: any number), so that a few add up without a loop.
    auto pass = [&](auto colours) {
        constexpr size_t G = colours;
        const size_t m = G ? G : groups;
        for (size_t p = 0; p < n; p += 8) {
            V8 total = load8(pad + p);
            for (size_t g = 0; g < m; g++)
                total = add_saturated(total, pack_cut(load4(parts + g * n + p),
                                                      load4(parts + g * n + p + 4)));
            V8 cut = unsigned_min(total, cap);
            least = min_lanes(least, cut);
            if (near)
                store_lanes(near + p, cut);
        }
    };
    switch (groups) {
    case 1: pass(std::integral_constant<size_t, 1>()); break;
    case 2: pass(std::integral_constant<size_t, 2>()); break;
    case 3: pass(std::integral_constant<size_t, 3>()); break;
    default: pass(std::integral_constant<size_t, 0>()); break;
    }
    const int smallest = least8(least);
    return smallest >= (int)FAR_TERM ? (int)INF : smallest;
}

void Heuristic::exact_terms(size_t g, const uint8_t* key, uint32_t* part, int16_t*,
                            int16_t*) const
{
    // Three terms at a time in 16 bits, as add_rows, then widened; a row of zeros for
    // the third or the second when the marbles run out.
    const Group& gr = groups_[g];
    const uint8_t* cell = key + gr.first;
    const int m = gr.count;
    for (int i = 0; i < m; i += 3) {
        const int16_t* r0 = costs(g, cell[i]);
        const int16_t* r1 = i + 1 < m ? costs(g, cell[i + 1]) : zeros_.data();
        const int16_t* r2 = i + 2 < m ? costs(g, cell[i + 2]) : zeros_.data();
        for (size_t p = 0; p < stride_; p += 8) {
            U8 three = (U8)load8(r0 + p) + (U8)load8(r1 + p) + (U8)load8(r2 + p);
            V4 lo = widen<0>((V8)three), hi = widen<1>((V8)three);
            if (i > 0) {
                lo += load4(part + p);
                hi += load4(part + p + 4);
            }
            store_lanes(part + p, lo);
            store_lanes(part + p + 4, hi);
        }
    }
}

int Heuristic::estimate(const uint8_t* key) const
{
    if (placement_at_.empty())
        return INF;
    return strongest(add_up(key, part_.data()), key);
}

void Heuristic::prepare(const uint8_t* key, Base* base, int enough) const
{
    // Sized once: a search keeps its Bases from one expansion to the next.
    if (base->sum.size() != sum_size_ || base->near.size() != near_size_) {
        base->sum.assign(sum_size_, 0u);
        base->near.assign(near_size_, 0);
    }
    if (placement_at_.empty()) {
        base->value = INF;
        return;
    }
    uint32_t* parts = base->sum.data();
    base->value = add_up(key, parts, base->near.data());
    bool strong = assign_ && base->value < INF && enough >= 0;
    base->strong =
        strong ? strongest(base->value, key, parts, enough >= INF ? -1 : enough) : base->value;
}
