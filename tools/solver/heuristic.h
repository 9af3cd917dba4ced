// The A* estimate: a lower bound on the moves still to be charged before the figure
// stands, from the marbles' relaxed slide distances to the figure's places. Marbles of
// one colour compete for that colour's places, so each placement costs the cheapest
// assignment of marbles to places, colour by colour.
#pragma once

#include <stdint.h>
#include <string.h>

#include <memory>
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

    // Charges at least still needed from this state, assignment included when on; INF
    // for a dead state.
    int estimate(const uint8_t* key) const;

    // A state's estimate kept per placement, so that each successor's costs one term:
    // a move changes one marble's distances only. Successors get the weak estimate
    // (each marble's nearest place); the state itself gets the assignment too, which a
    // search works out once per expanded state instead of once per successor.
    struct Base {
        std::vector<uint32_t> sum;   // per colour its share of every placement's sum,
                                     // placements side by side
        std::vector<int16_t> near;   // per placement: the sum cut at SUM_CAP; then per
                                     // colour with more marbles than places (k places)
                                     // its k-th smallest term and the step up from it
                                     // to the (k+1)-th (cut at DEAD), for one move's
                                     // change without a new sort
        int value = INF;             // the state's weak estimate
        int strong = INF;            // with the assignment (when on)
    };
    // enough: the strong estimate need only be known to be no more than this, or its
    // value when it is more (its value then); -1 leaves it out (strong = value);
    // INF works it out exactly.
    void prepare(const uint8_t* key, Base* base, int enough = INF) const;

    // The weak estimate after the marble in slot `slot` of base's state moved from cell
    // `from` to `to`; child_key is the state after the move.
    int estimate_after(const Base& base, int slot, int from, int to,
                       const uint8_t* child_key) const;

    // Relaxed charges from a marble resting on cell `from` to resting on `to`; INF when
    // out of reach.
    int distance(int from, int to) const;

    // Per colour group of the layout: the cells its marbles, from where they stand in
    // key, can ever rest on (a superset, as the relaxed moves are).
    std::vector<std::vector<bool>> resting_cells(const KeyLayout& layout,
                                                 const uint8_t* key) const;
    // The same from where the marbles stand on the board.
    std::vector<std::vector<bool>> resting_cells(const KeyLayout& layout,
                                                 const RulesBoard& board) const;

    // Figure offsets some marble could still fill (the others were dropped).
    int placements() const { return (int)placement_at_.size(); }

    // Whether the assignment is worked out (else each marble counts its nearest place
    // alone, the weaker bound); for measuring one against the other.
    void set_assignment(bool on) { assign_ = on && competing_; }

private:
    struct Group {
        int first, count;  // slots of its marbles in the key
        int places;        // figure places of its colour
    };

    // A term out of reach: above any sum of terms in reach, which are capped so that a
    // figure's 100 places stay below it (a capped distance is still a lower bound, and
    // still falls by no more than a move's charge). Signed 16 bits, since that is what
    // plain SSE2 takes the minimum of.
    enum : uint32_t { FAR_TERM = 1u << 14, TERM_CAP = (FAR_TERM - 1) / (FIG_MAX * FIG_MAX) };
    // estimate_after's 16-bit sums: in reach below DEAD, out of reach cut at SUM_CAP.
    enum : int32_t { DEAD = TERM_CAP * FIG_MAX * FIG_MAX + 1, SUM_CAP = DEAD + TERM_CAP };
    // fill_by_subsets' out of reach, as 16-bit lanes cannot hold sums of FAR_TERM: above
    // six terms in reach, and six of it still well inside 16 bits.
    enum : int32_t { NEAR_FAR = 1 << 10 };

    void build_distances(const RulesBoard& start, std::vector<uint8_t>* out);
    // The cheapest assignment of colour g's marbles in key to its places in placement p;
    // FAR_TERM or more when some place is out of reach.
    int32_t assignment(size_t g, size_t p, const uint8_t* key) const;
    // The same for one place, or more than six (the Hungarian method), or too many marbles
    // for the fill by subsets.
    int32_t assignment_otherwise(size_t g, size_t p, const uint8_t* key) const;
    enum { MOST_MARBLES = 64 };
    // The same for K places (2 to 6) and m marbles, from a placement's fill_terms_: the
    // cheapest fill of every subset of the places, one marble after another.
    template <int K>
    static int32_t fill_by_subsets(const int16_t* terms, const uint8_t* cell, int m);
    // The same in bytes for K places (4 to 6), sixteen subsets a register, from a
    // placement's rows of Tables::fill_bytes (K rows of 16 bytes per cell): exact below
    // BYTE_FULL, else BYTE_FULL (the fill in 16 bits then tells).
    enum { BYTE_FULL = 255 };
    template <int K>
    static int32_t fill_by_subsets_in_bytes(const uint8_t* terms, const uint8_t* cell, int m);
    // The estimate with the assignment, given the weak one (the answer when it is off).
    // parts: the colours' shares add_up kept for this key (stride_ each), or null.
    // enough: stop at a placement whose assignment is no more than this.
    int strongest(int weak, const uint8_t* key, const uint32_t* parts = nullptr,
                  int enough = -1) const;
    // strongest's filter for colour g of two places or more (P of them, 0: any number):
    // per placement, the larger of mine (its marbles' nearest places) and its places'
    // nearest marbles, added to tight.
    template <int P>
    void add_near_places(size_t g, const uint8_t* key, const uint32_t* mine,
                         int16_t* tight) const;
    // The same for colour g of two places, its assignment itself (cut at FAR_TERM), every
    // placement at once.
    void add_pair_fills(size_t g, const uint8_t* key, int16_t* tight) const;
    bool exact(size_t g) const { return groups_[g].count == groups_[g].places; }
    const int16_t* costs(size_t g, int cell) const
    {
        return &cost_[((size_t)g * RB_CELLS + (size_t)cell) * stride_];
    }
    // Colour g's terms in every placement, into part (stride_ entries): with more marbles
    // than places, those of its nearest marbles (kth, step: where to put the k-th smallest
    // terms and the step up to the (k+1)-th, cut at DEAD, or null); with just enough, the
    // sum of them all.
    void terms(size_t g, const uint8_t* key, uint32_t* part, int16_t* kth = nullptr,
               int16_t* step = nullptr) const
    {
        terms_[g](*this, g, key, part, kth, step);
    }
    template <int K>
    void nearest_of(size_t g, const uint8_t* key, uint32_t* part, int16_t* kth,
                    int16_t* step) const;
    void nearest_many(size_t g, const uint8_t* key, uint32_t* part, int16_t* kth,
                      int16_t* step) const;  // more than six places
    void exact_terms(size_t g, const uint8_t* key, uint32_t* part, int16_t*, int16_t*) const;
    typedef void (Heuristic::*TermsOf)(size_t, const uint8_t*, uint32_t*, int16_t*,
                                       int16_t*) const;
    // A plain function for each of the three, which calls for less than a pointer to a
    // member.
    template <TermsOf F>
    static void terms_by(const Heuristic& h, size_t g, const uint8_t* key, uint32_t* part,
                         int16_t* kth, int16_t* step)
    {
        (h.*F)(g, key, part, kth, step);
    }
    typedef void (*Terms)(const Heuristic&, size_t, const uint8_t*, uint32_t*, int16_t*,
                          int16_t*);
    std::vector<Terms> terms_;  // per colour: which of the three works out its terms
    // Per colour: the fill by subsets for its number of places and its fill_terms_, and
    // the fill in bytes first and its rows of Tables::fill_bytes, when it has them (else
    // null).
    struct Fill {
        int32_t (*fill)(const int16_t* terms, const uint8_t* cell, int m);
        const int16_t* terms;
        int32_t (*in_bytes)(const uint8_t* terms, const uint8_t* cell, int m);  // or null
        const uint8_t* bytes;
    };
    std::vector<Fill> fill_;
    // Each colour's share of every placement's sum of terms into parts (stride_ each);
    // with near, a Base's near too. The smallest sum, INF when out of reach.
    int add_up(const uint8_t* key, uint32_t* parts, int16_t* near = nullptr) const;

    // The large tables, made once and shared by the copies each thread makes: read only,
    // and on many threads they would add up to megabytes.
    struct Tables {
        std::vector<uint8_t> dist;
        std::vector<int16_t> place_cost, cost, fill_terms;
        std::vector<uint8_t> fill_bytes;
    };
    std::shared_ptr<const Tables> tables_;
    const uint8_t* dist_ = nullptr;  // [to * RB_CELLS + from], 255 out of reach
    std::vector<Group> groups_;      // colours the figure asks for
    // Per key slot: its colour's row of cost_ for cell 0, null when the figure does not
    // ask for it or has no placement; where its colour's k-th terms lie in Base::near,
    // 0 when the colour has just enough marbles.
    struct Slot {
        const int16_t* cost;
        size_t kth;
    };
    std::vector<Slot> slot_;
    std::vector<int> placement_at_;  // offset cell of each kept placement
    std::vector<uint8_t> place_cell_;  // [(p * groups + g) * most_places_ + j]: the
                                       // board cell of colour g's j-th place in p
    size_t most_places_ = 0;           // places of the colour with the most
    bool competing_ = false;           // some colour has two places or more
    bool assign_ = false;              // work out assignments
    std::vector<std::vector<const int16_t*>> place_rows_;  // each colour's places' rows
                                                           // of place_cost_
    const int16_t* fill_terms_ = nullptr;  // [fill_at_[g] + (p * RB_CELLS + cell) * 8 + j]:
                                           // colour g's term from cell to its j-th place in
                                           // p, NEAR_FAR out of reach, 0 past its places
    std::vector<size_t> fill_at_;
    const int16_t* place_cost_ = nullptr;  // [(k * RB_CELLS + cell) * stride_ + p]:
                                           // relaxed distance from cell to figure place
                                           // k in p
    mutable std::vector<int16_t> tight_;   // strongest's filter, cut at FAR_TERM
    size_t stride_ = 0;              // placements rounded up, padded with FAR_TERM
    const int16_t* cost_ = nullptr;  // [(g * RB_CELLS + cell) * stride_ + p]: the relaxed
                                     // distance from cell to the nearest place of g's
                                     // colour in placement p; placements side by side, so
                                     // that one move's effect on all of them is a vector sum
    std::vector<size_t> kth_at_;     // per colour: where its k-th terms lie in Base::near
    std::vector<int16_t> pad_;       // per placement: 0, FAR_TERM for the padding
    std::vector<int16_t> zeros_;     // per placement: 0
    std::vector<int16_t> pad_top_;   // per placement: 0, INT16_MAX for the padding
    // Bit g for each colour of one place, and of more; neither when there are more than
    // 64 colours (never, as colours are digits).
    uint64_t single_ = 0, several_ = 0;
    bool pairs_only_ = false;  // no colour of more than two places: the filter is exact
    size_t near_size_ = 0;           // of Base::near
    size_t sum_size_ = 0;            // of Base::sum
    mutable std::vector<uint32_t> part_;     // one colour's terms, or all of them
};

// Inline in the search's loop over successors, which calls it for every one.
inline int Heuristic::estimate_after(const Base& base, int slot, int from, int to,
                                     const uint8_t* /*child_key*/) const
{
    const Slot& s = slot_[(size_t)slot];
    if (!s.cost)
        return base.value;  // a marble the figure does not ask for, or no placement at all
    // Eight terms side by side: one SSE2 register on x86-64, plain code elsewhere.
    typedef int16_t V8 __attribute__((vector_size(16)));
    auto load8 = [](const int16_t* p) {
        V8 v;
        memcpy(&v, p, sizeof v);
        return v;
    };
    auto min_lanes = [](V8 a, V8 b) { return a < b ? a : b; };
    // In 16 bits, eight placements a register: sums in reach come to at most
    // DEAD - 1 and sums out of reach are kept as at least SUM_CAP, the change a move
    // makes is no less than -TERM_CAP and its new term is cut at DEAD; so a sum in reach
    // stays exact, one that leaves reach comes to DEAD or more, and nothing overflows.
    const V8 dead = (int16_t)DEAD - V8{};
    const int16_t* sum = base.near.data();
    const size_t n = stride_;  // a multiple of 8, and at least 8 with a placement
    const int16_t* a = s.cost + (size_t)from * n;
    const int16_t* b = s.cost + (size_t)to * n;
    // The first eight placements on their own, as most maps have no more: no loop and no
    // starting minimum.
    V8 low;
    if (s.kth) {
        // The colour counts its k nearest marbles: the moved one's old term leaves that
        // selection (the next one, or its new term, takes its place) or it was outside
        // (its new term may push out the k-th). Either way the sum loses the smaller of
        // its old term and the k-th, and gains the smaller of its new term and the one
        // next in line: the (k+1)-th when it was inside, else the k-th.
        const int16_t* kth = sum + s.kth;
        const int16_t* step = kth + n;
        auto eight = [&](size_t p) {
            V8 av = load8(a + p), t = load8(kth + p);
            V8 rival = t + ((av <= t) & load8(step + p));
            return load8(sum + p) - min_lanes(av, t) + min_lanes(load8(b + p), rival);
        };
        low = eight(0);
        for (size_t p = 8; p < n; p += 8)
            low = min_lanes(low, eight(p));
    } else {
        // The moved marble's term changes in every placement; nothing else does.
        auto eight = [&](size_t p) {
            return load8(sum + p) + min_lanes(load8(b + p) - load8(a + p), dead);
        };
        low = eight(0);
        for (size_t p = 8; p < n; p += 8)
            low = min_lanes(low, eight(p));
    }
    // The smallest lane: halves and quarters swap as 32-bit lanes, and the last swap
    // leaves the high half alone, one SSE2 instruction each.
    typedef int32_t Q __attribute__((vector_size(16)));
    low = min_lanes(low, (V8)__builtin_shufflevector((Q)low, (Q)low, 2, 3, 0, 1));
    low = min_lanes(low, (V8)__builtin_shufflevector((Q)low, (Q)low, 1, 0, 3, 2));
    const int smallest =
        min_lanes(low, __builtin_shufflevector(low, low, 1, 0, 3, 2, 4, 5, 6, 7))[0];
    return smallest >= DEAD ? (int)INF : smallest;
}
