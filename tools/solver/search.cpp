// The search: states in a store, a bucket queue by estimated total charge, and the
// solution read back from the moves each state remembers.
#include "search.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "deepen.h"
#include "heuristic.h"
#include "openlist.h"
#include "statekey.h"
#include "statestore.h"

// A stored state's data word: how it was reached best so far, and whether it is closed.
// The move is enough to rebuild the state it came from, so no parent id is kept: the
// cell the marble left, its slot in the state's key (so its cell there), the direction
// of its last leg and whether it hit a crumbling wall, then the charges from the start.
// Levels with few marbles, nearly all of them, take three bytes a word, the others four.
namespace {
enum { PREFETCH_AHEAD = 6, NARROW_MARBLES = 16 };

struct DataWord {
    int bytes, slot_bits, dir_shift, g_shift, g_max;
    uint32_t crumbled, closed;

    explicit DataWord(int marbles)
    {
        bool narrow = marbles <= NARROW_MARBLES;
        bytes = narrow ? 3 : 4;
        slot_bits = narrow ? 4 : 8;
        dir_shift = 8 + slot_bits;
        crumbled = 1u << (dir_shift + 2);
        closed = crumbled << 1;
        g_shift = dir_shift + 4;
        g_max = (int)((1ull << (bytes * 8 - g_shift)) - 1);
    }
    uint32_t pack(int from, int slot, int last_dir, bool hit, int g) const
    {
        return (uint32_t)from | (uint32_t)slot << 8 | (uint32_t)last_dir << dir_shift |
               (hit ? crumbled : 0) | (uint32_t)g << g_shift;
    }
    int from(uint32_t d) const { return (int)(d & 255); }
    int slot(uint32_t d) const { return (int)((d >> 8) & ((1u << slot_bits) - 1)); }
    int dir(uint32_t d) const { return (int)((d >> dir_shift) & 3); }
    int g(uint32_t d) const { return (int)(d >> g_shift); }
};

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The search over one level.
class Search {
public:
    Search(const RulesBoard* board, const SolveOptions& options)
        : start_(*board),
          options_(options),
          layout_(layout_of(board)),
          word_(layout_.marbles),
          store_(layout_.key_len, word_.bytes, options.max_states),
          start_key_((size_t)layout_.key_len + KEY_SLACK)
    {
        if (options.algo == ALGO_ASTAR) {
            heuristic_.reset(new Heuristic(*board, layout_));
            heuristic_->set_assignment(options.assignment);
        }
    }

    SolveResult run();

    // The total A* had reached when its store ran out of room and it stopped for the
    // bounded search to go on from there; -1 when it did not.
    int handover() const { return handover_; }

private:
    static KeyLayout layout_of(const RulesBoard* board)
    {
        KeyLayout l;
        key_layout_init(&l, board);
        return l;
    }
    // One successor of the state being expanded, waiting for its lookup.
    struct Child {
        int g;           // charges from the start
        int slot;        // the moved marble's slot in the parent's key
        int from, to;    // its cells before and after
        uint32_t data;   // the data word it would be stored with
        uint64_t hash;
    };

    // The successors of one state, their keys, and the state's estimate.
    struct Batch {
        std::vector<Child> child;
        std::vector<uint8_t> keys;
        Heuristic::Base base;
        int f = 0;  // the expanded state's total: no successor's is smaller
        int n = 0;
    };

    static int at_least_one(int h)
    {
        // The solving move itself costs one: it ends in a rest with a figure check.
        return h == 0 ? 1 : h;
    }
    int estimate(const uint8_t* key) const
    {
        return heuristic_ ? at_least_one(heuristic_->estimate(key)) : 0;
    }
    // A successor's estimate: the weak one, raised to what the parent's strong one
    // leaves (an estimate falls by no more than a move's charge).
    int estimate_after(const Batch& b, const Child& c, const uint8_t* key) const
    {
        if (!heuristic_)
            return 0;
        int h = heuristic_->estimate_after(b.base, c.slot, c.from, c.to, key);
        if (h >= Heuristic::INF)
            return h;
        return std::max(at_least_one(h), b.f - c.g);
    }
    bool formed(const RulesBoard* board, const uint8_t* key) const;
    // States past the bound are never kept: the answer there is already "too many".
    bool beyond(int f, bool* over) const
    {
        if (options_.bound < 0 || f <= options_.bound)
            return false;
        *over = true;
        return true;
    }
    void push(int f, uint32_t id);
    void note_memory();
    bool read_solution(SolveResult* r);

    RulesBoard start_;
    SolveOptions options_;
    KeyLayout layout_;
    DataWord word_;
    StateStore store_;
    std::unique_ptr<Heuristic> heuristic_;
    std::vector<uint8_t> start_key_;    // the start state's key
    Batch batch_[2];  // one being filled, the other waiting for its lookups
    OpenList open_;                     // open states by f (A*) or g (BFS)
    size_t peak_bytes_ = 0;
    int handover_ = -1;

    // The best solving move found so far: from which state, which marble, which way.
    int goal_charge_ = -1;
    uint32_t goal_state_ = 0;
    int goal_from_ = 0, goal_dir_ = 0;
};

void Search::push(int f, uint32_t id)
{
    open_.push((size_t)f, id);
}

void Search::note_memory()
{
    size_t now = store_.bytes() + open_.bytes();
    if (now > peak_bytes_)
        peak_bytes_ = now;
}

bool Search::formed(const RulesBoard* board, const uint8_t* key) const
{
    if (board->fig_places == 0)
        return rules_board_figure_formed(board, nullptr);
    // Only offsets that put the first place on a marble of its colour can match.
    int colour = board->fig_colour[0];
    for (size_t g = 0; g + 1 < layout_.group_start.size(); g++) {
        if (layout_.slot_colour[layout_.group_start[g]] != colour)
            continue;
        for (int s = layout_.group_start[g]; s < layout_.group_start[g + 1]; s++)
            if (rules_board_figure_at(board, key[s] - board->fig_delta[0]))
                return true;
    }
    return false;
}

SolveResult Search::run()
{
    Clock::time_point t0 = Clock::now();
    SolveResult r;
    const int len = layout_.key_len;
    std::vector<uint8_t> key(len + KEY_SLACK);  // the state being expanded
    std::vector<uint8_t> cur(len + KEY_SLACK);  // the state the board holds

    RulesBoard board = start_;
    key_encode(layout_, &board, key.data());
    int h0 = estimate(key.data());
    if (h0 >= Heuristic::INF) {
        r.outcome = SOLVE_NONE;
        r.seconds = since(t0);
        return r;
    }
    int64_t start_id = store_.make_room(1) == StateStore::ROOM_FULL
                           ? -1
                           : store_.add(key.data(), word_.pack(0, 0, 0, false, 0));
    if (start_id < 0) {
        r.outcome = SOLVE_GAVE_UP;  // not even room for the start
        r.seconds = since(t0);
        return r;
    }
    memcpy(start_key_.data(), key.data(), (size_t)len);
    push(h0, (uint32_t)start_id);
    for (Batch& b : batch_) {
        b.child.resize((size_t)layout_.marbles * 4);
        b.keys.resize(b.child.size() * (size_t)len + KEY_SLACK);
    }
    bool board_set = false;  // board holds the state in cur
    // The cheapest estimate of a state that had to be dropped (no room, or charges past a
    // data word): beyond it nothing is proven.
    int dropped = INT_MAX;
    bool over = false;       // something lay beyond the bound
    double last_line = 0;
    uint64_t last_generated = 0;

    // The lookups of the batch generated last: a successor reached more cheaply is queued
    // again, a new one stored and queued.
    int filling = 0;       // the batch the next expansion fills
    bool waiting = false;  // the other batch still waits for its lookups
    auto look_up = [&]() {
        Batch& b = batch_[filling ^ 1];
        waiting = false;
        for (int i = 0; i < b.n; i++) {
            const Child& c = b.child[(size_t)i];
            const uint8_t* ck = &b.keys[(size_t)i * len];
            int64_t found = store_.find(ck, c.hash);
            if (found >= 0) {
                uint32_t old = store_.data((uint32_t)found);
                if ((old & word_.closed) || word_.g(old) <= c.g)
                    continue;
                int f2 = c.g + estimate_after(b, c, ck);
                if (beyond(f2, &over))
                    continue;
                store_.set_data((uint32_t)found, c.data);
                push(f2, (uint32_t)found);
                continue;
            }
            int h = estimate_after(b, c, ck);
            if (h >= Heuristic::INF)
                continue;  // the figure can no longer be formed from there
            if (beyond(c.g + h, &over))
                continue;
            int64_t nid =
                store_.count() >= options_.max_states ? -1 : store_.add(ck, c.hash, c.data);
            if (nid < 0) {
                dropped = std::min(dropped, c.g + h);
                continue;
            }
            push(c.g + h, (uint32_t)nid);
        }
    };

    // A* hands over to the bounded search at the first state it cannot keep.
    const bool hand_over = heuristic_ != nullptr;
    bool timed_out = false;
    size_t f = (size_t)h0;
    size_t reached = f;  // the layer being expanded: no solution charges less
    for (; f < open_.limit(); f++) {
        if (goal_charge_ >= 0 && (size_t)goal_charge_ <= f)
            break;
        if (f > (size_t)dropped)
            break;
        if (hand_over && dropped != INT_MAX)
            break;
        if (options_.seconds > 0 && !open_.empty(f) && since(t0) >= options_.seconds)
            timed_out = true;
        if (timed_out)
            break;
        reached = f;
        if (options_.bound >= 0 && f > (size_t)options_.bound) {
            over = true;
            break;
        }
        for (;;) {
            uint32_t id;
            if (!open_.pop(f, &id)) {
                // The waiting lookups may still add states to this layer.
                if (!waiting)
                    break;
                look_up();
                continue;
            }
            // The states popped next are asked for now: they lie anywhere in the store.
            uint32_t next;
            if (open_.peek(f, PREFETCH_AHEAD, &next))
                store_.prefetch_id(next);
            uint32_t data = store_.data(id);
            if (data & word_.closed)
                continue;  // reached again more cheaply and already expanded
            int g = word_.g(data);
            Batch& now = batch_[filling];
            memcpy(key.data(), store_.key(id), (size_t)len);
            if (heuristic_) {
                heuristic_->prepare(key.data(), &now.base);
                // Queued by the weak estimate: with the assignment it may belong later.
                int f_strong = g + at_least_one(now.base.strong);
                if ((size_t)f_strong > f) {
                    if (now.base.strong < Heuristic::INF && !beyond(f_strong, &over))
                        push(f_strong, id);
                    continue;
                }
            }
            store_.set_data(id, data | word_.closed);
            if (options_.memory)
                store_.set_byte_limit(options_.memory > open_.bytes()
                                          ? options_.memory - open_.bytes()
                                          : 0);
            if (store_.make_room(2 * batch_[0].child.size()) == StateStore::ROOM_GREW) {
                // Every id moved: the queued ones, this state's and the goal's.
                open_.remap([this](uint32_t* ids, size_t n) { store_.moved_ids(ids, n); });
                id = store_.moved_id(id);
                if (goal_charge_ >= 0)
                    goal_state_ = store_.moved_id(goal_state_);
                store_.finish_grow();
            }
            key_apply(layout_, board_set ? cur.data() : nullptr, key.data(), &board);
            memcpy(cur.data(), key.data(), (size_t)len);
            board_set = true;
            r.expanded++;

            now.f = (int)f;
            // The move that would take back the one this state was reached by.
            int back_from = (data & word_.crumbled) ? -1 : key[word_.slot(data)];
            int back_to = word_.from(data);
            // First every successor with its key and hash, asking for the hash slots...
            int n = 0;
            for (int s = 0; s < layout_.marbles; s++) {
                int from = key[s];
                for (int dir = DIR_UP; dir <= DIR_LEFT; dir++) {
                    MoveResult m;
                    if (rules_board_move(&board, from, dir, &m) != MOVE_DONE)
                        continue;
                    r.generated++;
                    int g2 = g + m.charge;
                    uint8_t* ck = &now.keys[(size_t)n * len];
                    key_after_slot_move(layout_, key.data(), s, m, ck);
                    if (rules_rest_checks_figure(m.stop_kind) && formed(&board, ck)) {
                        if (goal_charge_ < 0 || g2 < goal_charge_) {
                            goal_charge_ = g2;
                            goal_state_ = id;
                            goal_from_ = from;
                            goal_dir_ = dir;
                        }
                        rules_board_unmove(&board, &m);
                        continue;
                    }
                    rules_board_unmove(&board, &m);
                    // Undoing the move that reached this state leads back to the state it
                    // came from, which was expanded before it: nothing to look up.
                    if (m.from == back_from && m.to == back_to && m.crumble == CRUMBLE_NONE)
                        continue;
                    if (g2 > word_.g_max) {
                        dropped = std::min(dropped, g2);  // beyond what a data word counts
                        continue;
                    }
                    Child& c = now.child[(size_t)n++];
                    c.g = g2;
                    c.slot = s;
                    c.from = m.from;
                    c.to = m.to;
                    int to_slot = 0;
                    while (ck[to_slot] != m.to)
                        to_slot++;
                    c.data = word_.pack(m.from, to_slot, m.dir, m.crumble != CRUMBLE_NONE, g2);
                    c.hash = store_.hash(ck);
                    store_.prefetch_slot(c.hash);
                }
            }
            now.n = n;
            // ...then the lookups of the state before, whose memory has had a whole
            // expansion to arrive, while this state's is on its way.
            if (waiting)
                look_up();
            waiting = true;
            filling ^= 1;
            if (goal_charge_ >= 0 && (size_t)goal_charge_ <= f) {
                look_up();  // what it drops still decides whether the answer is proven
                break;
            }
            if (hand_over && dropped != INT_MAX && (goal_charge_ < 0 || goal_charge_ > dropped))
                break;
            if ((r.expanded & 0x3fff) == 0) {
                note_memory();
                double t = since(t0);
                if (options_.seconds > 0 && t >= options_.seconds) {
                    timed_out = true;
                    break;
                }
                if (options_.progress && t - last_line >= 1.0) {
                    fprintf(stderr,
                            "progress: f %d, %llu states stored, %.0f MB, %.0f generated/s\n",
                            (int)f, (unsigned long long)store_.count(),
                            (double)(store_.bytes() + open_.bytes()) / (1024.0 * 1024.0),
                            (double)(r.generated - last_generated) / (t - last_line));
                    last_line = t;
                    last_generated = r.generated;
                }
            }
        }
        note_memory();
    }
    note_memory();

    r.stored = store_.count();
    r.lower_bound = (int)std::min(reached, (size_t)INT_MAX);
    if (goal_charge_ >= 0 && goal_charge_ <= dropped && !timed_out) {
        r.outcome = SOLVE_FOUND;
        r.optimal = goal_charge_;
        if (!read_solution(&r)) {
            fprintf(stderr, "ERROR: the solution could not be read back\n");
            r.outcome = SOLVE_GAVE_UP;
            r.optimal = -1;
        }
    } else if (timed_out) {
        r.outcome = SOLVE_TIMED_OUT;
    } else if (dropped != INT_MAX) {
        r.outcome = SOLVE_GAVE_UP;  // a dearer solution, if any, is not proven optimal
        if (hand_over)
            handover_ = std::min((int)reached, dropped);
    } else if (over) {
        r.outcome = SOLVE_OVER_BOUND;
    } else {
        r.outcome = SOLVE_NONE;
    }
    r.peak_bytes = peak_bytes_;
    r.seconds = since(t0);
    return r;
}

// Walks from the solving move back to the start, rebuilding each state from the move
// that reached it, then finds which direction made each move.
bool Search::read_solution(SolveResult* r)
{
    const int len = layout_.key_len;
    std::vector<std::vector<uint8_t>> chain;  // states from the last one back to the start
    std::vector<uint8_t> k(len + KEY_SLACK);
    memcpy(k.data(), store_.key(goal_state_), (size_t)len);
    uint32_t id = goal_state_;
    for (;;) {
        chain.push_back(k);
        uint32_t d = store_.data(id);
        if (memcmp(k.data(), start_key_.data(), (size_t)len) == 0)
            break;
        std::vector<uint8_t> prev(len + KEY_SLACK);
        key_before_move(layout_, k.data(), word_.from(d), k[(size_t)word_.slot(d)],
                        word_.dir(d), (d & word_.crumbled) != 0, prev.data());
        int64_t p = store_.find(prev.data());
        if (p < 0 || chain.size() > store_.count())
            return false;
        id = (uint32_t)p;
        k = prev;
    }
    RulesBoard board = start_;
    std::vector<uint8_t> child(len + KEY_SLACK);
    for (size_t i = chain.size() - 1; i > 0; i--) {
        const std::vector<uint8_t>& a = chain[i];
        const std::vector<uint8_t>& b = chain[i - 1];
        key_apply(layout_, nullptr, a.data(), &board);
        int64_t bid = store_.find(b.data());
        int64_t aid = store_.find(a.data());
        uint32_t bd = store_.data((uint32_t)bid);
        int charge = word_.g(bd) - word_.g(store_.data((uint32_t)aid));
        bool found = false;
        for (int dir = DIR_UP; dir <= DIR_LEFT && !found; dir++) {
            MoveResult m;
            int from = word_.from(bd);
            if (rules_board_move(&board, from, dir, &m) != MOVE_DONE)
                continue;
            key_after_move(layout_, a.data(), m, child.data());
            if (m.charge == charge && memcmp(child.data(), b.data(), (size_t)len) == 0) {
                r->steps.push_back({rules_board_x(from), rules_board_y(from), dir});
                found = true;
            }
            rules_board_unmove(&board, &m);
        }
        if (!found)
            return false;
    }
    r->steps.push_back({rules_board_x(goal_from_), rules_board_y(goal_from_), goal_dir_});
    return true;
}
}  // namespace

uint64_t solver_default_memory()
{
    long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0)
        return 1ull << 30;
    return (uint64_t)pages * (uint64_t)page / 2;
}

SolveResult solve_board(const RulesBoard* board, const SolveOptions& options)
{
    SolveOptions o = options;
    if (!o.memory)
        o.memory = solver_default_memory();
    o.threads = std::max(1, o.threads);
    SolveResult r;
    int from;
    {
        Search search(board, o);
        r = search.run();
        from = search.handover();
    }  // A*'s memory is given back before the bounded search takes its own
    if (from < 0)
        return r;
    Clock::time_point t0 = Clock::now();
    double left = o.seconds > 0 ? o.seconds - r.seconds : 0;
    if (o.seconds > 0 && left <= 0) {
        r.outcome = SOLVE_TIMED_OUT;
        return r;
    }
    deepen_board(board, o, from, left, &r);
    r.seconds += since(t0);
    return r;
}

SolveResult solve_level(const Level* level, const SolveOptions& options)
{
    RulesBoard board;
    rules_board_load(&board, level);
    return solve_board(&board, options);
}
