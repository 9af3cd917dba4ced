// The search: A* (or breadth first) on one thread or many. Every state belongs to the
// thread its hash names, which alone stores it and expands it; the successors a thread
// makes go to their owners in batches, which each thread takes in between its own
// expansions. A total is done when no thread holds a state at it and no batch is on its
// way; only then do the threads meet and go on to the next total, so every state is
// expanded in the order of its total whatever the number of threads, and the optimum
// is the same.
#include "search.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>

#include "deepen.h"
#include "heuristic.h"
#include "openlist.h"
#include "statekey.h"
#include "statestore.h"

namespace {
enum {
    PREFETCH_AHEAD = 6,   // open states asked for ahead of their expansion
    LOOKUP_AHEAD = 8,     // received states asked for ahead of their lookup
    G_MAX = 126,          // charges a data byte counts
    IDLE_SPINS = 64,      // looks at the mail an idle thread takes before it yields
    MAIL_BYTES = 4096,    // a batch for another thread
};

// A stored state's data byte: the charges from the start plus one (so that 0 marks an
// empty slot) and whether it is closed. No move is kept: the solution is read back by
// trying the moves that could have led to each state (read_solution).
inline uint8_t open_data(int g) { return (uint8_t)(g + 1); }
inline int data_g(uint8_t d) { return (d & 0x7f) - 1; }
enum : uint8_t { CLOSED = 0x80 };

// An open id with this bit set was queued again at the total its strong estimate gave,
// which need not be worked out a second time.
enum : uint32_t { STRONG_DONE = 1u << 31, ID_BITS = STRONG_DONE - 1 };

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

int at_least_one(int h)
{
    // The solving move itself costs one: it ends in a rest with a figure check.
    return h == 0 ? 1 : h;
}

// Threads meet here after each phase; the last to come runs the step given, alone.
class Barrier {
public:
    explicit Barrier(int n) : n_(n) {}
    template <class F>
    void wait(F last)
    {
        if (n_ == 1) {
            last();
            return;
        }
        std::unique_lock<std::mutex> lock(m_);
        uint64_t gen = gen_;
        if (++waiting_ == n_) {
            last();
            waiting_ = 0;
            gen_++;
            cv_.notify_all();
            return;
        }
        cv_.wait(lock, [&] { return gen_ != gen; });
    }

private:
    int n_;
    int waiting_ = 0;
    uint64_t gen_ = 0;
    std::mutex m_;
    std::condition_variable cv_;
};

// A thread's open states, one list per segment of its store: a segment that grows
// rewrites only its own queued ids, and states are expanded a segment at a time, whose
// slots then stay in the caches.
//
// States a move or two from the figure by their estimate come first, in one list of their
// own: all of a total must be expanded before the next, but in the last total the sooner
// a solution turns up the sooner the search ends.
class SegmentedOpen {
public:
    explicit SegmentedOpen(int segments) : segments_(segments)
    {
        for (OpenList& l : list_)
            l.share(&pool_);
        near_.share(&pool_);
    }

    // h: the estimate the total was made with.
    void push(size_t f, int h, uint32_t id)
    {
        if (h < NEAR) {
            near_.push(f * NEAR + (size_t)h, id);
            if (f >= near_held_.size())
                near_held_.resize(f + 1, 0);
            near_held_[f]++;
        } else
            list_[segment(id)].push(f, id);
    }

    // An id queued at f: a near one, else from the segment the last one came from while it
    // has any.
    bool pop(size_t f, uint32_t* id)
    {
        if (near_at(f))
            for (int h = 0; h < NEAR; h++)
                if (near_.pop(f * NEAR + (size_t)h, id)) {
                    near_held_[f]--;
                    return true;
                }
        for (int tried = 0; tried < segments_; tried++) {
            if (list_[cursor_].pop(f, id))
                return true;
            cursor_ = (cursor_ + 1) % segments_;
        }
        return false;
    }
    bool peek(size_t f, size_t ahead, uint32_t* id) const
    {
        if (near_at(f))
            for (int h = 0; h < NEAR; h++)
                if (!near_.empty(f * NEAR + (size_t)h))
                    return near_.peek(f * NEAR + (size_t)h, ahead, id);
        return list_[cursor_].peek(f, ahead, id);
    }
    template <class F>
    void remap(int seg, F moved)
    {
        list_[seg].remap(moved);
        near_.remap([&](uint32_t* ids, size_t n) {
            for (size_t i = 0; i < n; i++)
                if (segment(ids[i]) == seg)
                    moved(&ids[i], 1);
        });
    }
    bool empty(size_t f) const
    {
        for (int h = 0; h < NEAR; h++)
            if (!near_.empty(f * NEAR + (size_t)h))
                return false;
        for (const OpenList& l : list_)
            if (!l.empty(f))
                return false;
        return true;
    }
    // The smallest total from f on that holds an id; SIZE_MAX when none does.
    size_t lowest(size_t f) const
    {
        size_t low = SIZE_MAX;
        size_t v = near_.lowest(f * NEAR);
        if (v < near_.limit())
            low = v / NEAR;
        for (const OpenList& l : list_) {
            v = l.lowest(f);
            if (v < l.limit())
                low = std::min(low, v);
        }
        return low;
    }
    size_t bytes() const
    {
        size_t n = pool_.bytes() + near_.bytes() + near_held_.capacity() * sizeof(near_held_[0]);
        for (const OpenList& l : list_)
            n += l.bytes();
        return n;
    }

private:
    enum { NEAR = 4 };
    // Declared first, as the lists give their chunks back to it.
    OpenList::Pool pool_;
    static int segment(uint32_t id) { return (int)((id & ID_BITS) >> StateStore::SEGMENT_SHIFT); }
    OpenList list_[StateStore::SEGMENTS];
    OpenList near_;  // per total and estimate below NEAR
    // Ids in near_ per total: the lists are looked at only at a total that holds some.
    std::vector<size_t> near_held_;
    bool near_at(size_t f) const { return f < near_held_.size() && near_held_[f]; }
    int segments_;   // of the store
    int cursor_ = 0;
};

class Search;

// One thread's share: the states it owns, their open list, and the mail it sends.
// Aligned to a cache line, so that no two threads write to one.
class alignas(64) Worker {
public:
    Worker(Search* search, int index);
    void settle();  // its working buffers and estimate, by its own thread as it starts

    // Expands the open states at total f and takes in what the others send, until no
    // thread holds a state at f and nothing is on its way, or the search must stop.
    void work_total(size_t f);

    // States sent to one owner: packed key, charges, and the total less the charges (the
    // estimate, at most 255: one lower is still a lower bound, and the owner's strong
    // estimate puts the state back at its own total), one after another.
    // The owner works out the hash again: sent along, it would cost more memory than
    // time saved.
    struct Mail {
        std::vector<uint8_t> bytes;
        size_t used = 0;
    };
    // Batches sent to this thread, taken in whole; on lines of its own, as the senders
    // write there.
    struct alignas(64) Inbox {
        std::mutex lock;
        std::vector<Mail> batches;
        std::atomic<int> waiting{0};
    };

    StateStore store;
    SegmentedOpen open;
    std::vector<Mail> out;  // per owner
    Inbox inbox;
    uint64_t expanded = 0, generated = 0;
    // What the progress line reads from another thread.
    std::atomic<uint64_t> shown_generated{0}, shown_stored{0}, shown_bytes{0};
    int dropped = INT_MAX;  // the cheapest total of a state it could not keep
    bool over = false;      // something lay beyond the bound
    size_t peak_bytes = 0;
    // The cheapest solving move found: the state it was made from, which marble, which way.
    int goal_charge = -1;
    std::vector<uint8_t> goal_key;
    int goal_from = 0, goal_dir = 0;

    size_t bytes() const
    {
        size_t n = open.bytes() + taken_bytes_;
        for (const Mail& m : out)
            n += m.bytes.capacity();
        for (const Mail& m : spare_)
            n += m.bytes.capacity();
        return n;
    }
    bool holds_mail() const
    {
        for (const Mail& m : out)
            if (m.used)
                return true;
        return inbox.waiting.load() > 0;
    }
    void note_memory() { peak_bytes = std::max(peak_bytes, store.peak_bytes() + bytes()); }
    // Stores a new state, growing its segment when it is full; -1 when there is no room.
    int64_t insert(const uint8_t* key, uint64_t hash, int g);

private:
    bool expand(size_t f);  // up to options.round open states at f; whether any are left
    // Made for each way keys are packed (one word, or in full) and for one owner or
    // more, so that the loop over the successors asks neither.
    template <bool WORD_KEYS, bool ONE_OWNER>
    bool expand_as(size_t f);
    // The moves expand makes seldom: one of more than a plain leg, played into chain_ and
    // taken back (false when it never ends); a successor's key made in full (into moved_,
    // packed into packed_; the packed word where word_keys), after the move in chain_ when
    // chained, else after a plain leg to `to`; the figure check after a move; a solving
    // move; a successor not kept.
    __attribute__((noinline)) bool chain(int from, int dir);
    __attribute__((noinline)) uint64_t repack(int s, int to, bool chained);
    __attribute__((noinline)) bool formed_after(int from, int to, const uint8_t* key);
    __attribute__((noinline)) void reached_goal(int g2, int from, int dir);
    __attribute__((noinline)) void pass_over(int h, int g2, int f2);
    __attribute__((noinline)) void make_room(size_t to);
    void take(const Mail& mail);  // the states of one batch, into the store
    bool take_inbox();            // every batch waiting; whether there was one
    void send(size_t owner);      // the states made for another owner, as one batch
    void publish();
    bool beyond(int f);
    bool formed(const uint8_t* key) const;

    Search& s_;
    int index_;
    RulesBoard board_;
    MoveResult chain_;  // the last move chain() played
    std::unique_ptr<Heuristic> heuristic_;
    Heuristic::Base base_;
    std::vector<uint8_t> key_, cur_, child_, moved_, packed_, parent_;  // parent_: key_ packed
    size_t entry_ = 0;       // bytes of a state in the mail
    int bound_ = INT_MAX;    // totals above it are not kept
    bool board_set_ = false;
    std::vector<Mail> taken_, spare_;  // batches being taken in, and emptied ones for reuse
    size_t taken_bytes_ = 0;
};

class Search {
public:
    Search(const RulesBoard* board, const SolveOptions& options);
    SolveResult run();

    // The total A* had reached when its store ran out of room and it stopped for the
    // bounded search to go on from there; -1 when it did not.
    int handover() const { return handover_; }

    // The thread that owns a packed key: the one whose store holds the key's segment.
    int owner_of(const uint8_t* packed) const
    {
        const StateStore& any = workers_[0]->store;
        return any.holder(any.hash(packed));
    }

    RulesBoard start_;
    SolveOptions options_;
    KeyLayout layout_;
    KeyPacker packer_;
    std::vector<std::vector<bool>> reach_;  // per colour group: the cells it can rest on
    std::unique_ptr<Heuristic> heuristic_;  // copied by every thread; null for BFS
    int packed_len_ = 0;
    uint64_t quota_ = 0;  // states each thread may store
    uint64_t memory_ = 0;  // bytes each thread may hold
    std::vector<std::unique_ptr<Worker>> workers_;

    // Threads at work on the current total and batches on their way: the total is done
    // when none is left, since only a thread at work or a batch makes more of either.
    std::atomic<int> busy_{0};
    // The current total ends early: a solution at it was found, the time is up, or the
    // store is full and the bounded search is to take over.
    std::atomic<bool> cut_{false};
    std::atomic<int> cheapest_goal_{INT_MAX};  // the cheapest solving charge found so far
    bool hand_over_ = false;

    void tick();  // thread 0, now and then: the progress line and the time limit
    void show_progress(double t);
    // A state of total f could not be kept: the store is full, or its charges are more
    // than a data byte counts. With the bounded search to follow, A* stops.
    void note_dropped(int f)
    {
        if (hand_over_ && cheapest_goal_.load(std::memory_order_relaxed) > f)
            cut_.store(true, std::memory_order_relaxed);
    }
    void note_goal(int charge)
    {
        int seen = cheapest_goal_.load(std::memory_order_relaxed);
        while (charge < seen && !cheapest_goal_.compare_exchange_weak(seen, charge)) {
        }
        if ((size_t)charge <= f_)
            cut_.store(true, std::memory_order_relaxed);  // no cheaper one is left
    }
    size_t f_ = 0;

private:
    void thread_main(int index);
    void decide();       // after a total, or a part of it: go on, at a larger total, or stop
    void note_memory();  // the largest the search has held so far
    bool read_solution(SolveResult* r, const Worker& goal);
    bool trace(const std::vector<uint8_t>& key, int g, std::set<std::string>* seen,
               std::vector<SolveStep>* steps, RulesBoard* board);
    int64_t find(const uint8_t* key, uint8_t* data);

    Clock::time_point t0_;
    size_t reached_ = 0;  // the total being expanded: no solution charges less
    bool stop_ = false, timed_out_ = false;
    int handover_ = -1;
    int dropped_ = INT_MAX;
    int goal_charge_ = -1;
    int goal_worker_ = -1;
    double last_line_ = 0;
    uint64_t last_generated_ = 0;
    std::unique_ptr<Barrier> barrier_;
};

// Thirty-two segments in all, and eight at least for each thread. Fewer and larger ones
// would get huge pages sooner, but the copy a growing segment needs beside it is a share
// of the store, and many threads often grow at once, each with such a copy. The threads'
// stores share them out, so that a key's owner is told by its segment.
static int split_segments(size_t threads)
{
    int n = StateStore::SEGMENTS;
    while ((size_t)n < 8 * threads)
        n *= 2;
    return n;
}

Worker::Worker(Search* search, int index)
    : store(search->packed_len_, search->quota_, search->memory_ / 2,
            split_segments((size_t)std::max(1, search->options_.threads)),
            (double)index / std::max(1, search->options_.threads), search->packer_.packed_bits(),
            StateStore::FAR_BITS, std::max(1, search->options_.threads), index),
      open(store.segments()),
      out((size_t)std::max(1, search->options_.threads)),
      s_(*search),
      index_(index),
      board_(search->start_)
{
}

void Worker::settle()
{
    // Made by the thread that writes them: made one after another by one thread, the
    // small buffers of different threads would share cache lines, and each write would
    // take a line away from another core.
    size_t key = (size_t)s_.layout_.key_len + KEY_SLACK;
    key_.assign(key, 0);
    cur_.assign(key, 0);
    child_.assign(key, 0);
    moved_.assign(key, 0);
    entry_ = (size_t)s_.packed_len_ + 2;
    bound_ = s_.options_.bound < 0 ? INT_MAX : s_.options_.bound;
    packed_.assign((size_t)s_.packed_len_ + KEY_SLACK, 0);
    parent_.assign((size_t)s_.packed_len_ + KEY_SLACK, 0);
    if (s_.heuristic_)
        heuristic_.reset(new Heuristic(*s_.heuristic_));
}

bool Worker::beyond(int f)
{
    // States past the bound are never kept: the answer there is already "too many".
    if (s_.options_.bound < 0 || f <= s_.options_.bound)
        return false;
    over = true;
    return true;
}

bool Worker::formed(const uint8_t* key) const
{
    const RulesBoard* board = &board_;
    if (board->fig_places == 0)
        return rules_board_figure_formed(board, nullptr);
    // Only offsets that put the first place on a marble of its colour can match.
    const KeyLayout& l = s_.layout_;
    int colour = board->fig_colour[0];
    for (size_t g = 0; g + 1 < l.group_start.size(); g++) {
        if (l.slot_colour[l.group_start[g]] != colour)
            continue;
        for (int s = l.group_start[g]; s < l.group_start[g + 1]; s++)
            if (rules_board_figure_at(board, key[s] - board->fig_delta[0]))
                return true;
    }
    return false;
}

int64_t Worker::insert(const uint8_t* key, uint64_t hash, int g)
{
    // A segment may also find itself too crowded around the state's home, and grow until
    // it is not.
    for (;;) {
        if (store.must_grow(hash)) {
            uint64_t other = bytes();
            store.set_byte_limit(s_.memory_ > other ? s_.memory_ - other : 0);
            if (!store.grow(hash))
                return -1;
            // The grown segment's ids moved; the open list holds the only ones kept.
            uint32_t seg = (uint32_t)store.grown();
            open.remap((int)seg, [this](uint32_t* ids, size_t n) {
                for (size_t i = 0; i < n; i++)
                    ids[i] = store.moved_id(ids[i] & ID_BITS) | (ids[i] & STRONG_DONE);
            });
            store.finish_grow();
            note_memory();
        }
        int64_t id = store.add(key, hash, open_data(g));
        if (id >= 0 || !store.must_grow(hash))
            return id;
    }
}

// A key of len bytes from one buffer to another, both with KEY_SLACK to spare: most keys
// are one or two words.
inline void copy_key(uint8_t* to, const uint8_t* from, int len)
{
    if (len <= 16) {
        memcpy(to, from, 8);
        if (len > 8)
            memcpy(to + 8, from + 8, 8);
        return;
    }
    for (int i = 0; i < len; i += 8)
        memcpy(to + i, from + i, 8);
}


bool Worker::expand(size_t f)
{
    const bool one = out.size() == 1;
    if (s_.packer_.word_keys())
        return one ? expand_as<true, true>(f) : expand_as<true, false>(f);
    return one ? expand_as<false, true>(f) : expand_as<false, false>(f);
}

template <bool WORD_KEYS, bool ONE_OWNER>
bool Worker::expand_as(size_t f)
{
    const KeyLayout& l = s_.layout_;
    const KeyPacker& packer = s_.packer_;
    const int len = l.key_len, plen = s_.packed_len_;
    const size_t entry = (size_t)plen + 2;
    const int round = std::max(1, s_.options_.round), bound = bound_;
    constexpr bool word_keys = WORD_KEYS, one_owner = ONE_OWNER;
    const Heuristic* const heuristic = heuristic_.get();
    uint8_t* const key = key_.data();
    uint8_t* const child = child_.data();
    uint8_t* const moved = moved_.data();
    uint64_t made = 0;
    // With one owner, the batch's fill and room stay here: the estimate's calls would
    // have them read through the worker again for every successor.
    Mail& own = out[0];
    uint8_t* base = own.bytes.data();
    size_t used = own.used, fits = own.bytes.size();
    for (int done = 0; done < round && !s_.cut_.load(std::memory_order_relaxed);) {
        uint32_t id;
        if (!open.pop(f, &id))
            break;
        // The states popped next are asked for now: they lie anywhere in the store.
        uint32_t next;
        if (open.peek(f, PREFETCH_AHEAD, &next))
            store.prefetch_id(next & ID_BITS);
        bool strong_done = (id & STRONG_DONE) != 0;
        id &= ID_BITS;
        uint8_t data = store.data(id);
        if (data & CLOSED)
            continue;  // reached again more cheaply and already expanded
        int g = data_g(data);
        store.key(id, parent_.data());
        packer.unpack(parent_.data(), key);
        if (heuristic) {
            // Queued by the weak estimate: with the assignment it may belong later. A
            // state queued again there (and reached no cheaper since) is not asked again.
            heuristic->prepare(key, &base_, strong_done ? -1 : (int)f - g);
            int f_strong = g + at_least_one(base_.strong);
            if (!strong_done && (size_t)f_strong > f) {
                if (base_.strong < Heuristic::INF && !beyond(f_strong))
                    open.push((size_t)f_strong, f_strong - g, id | STRONG_DONE);
                continue;
            }
        }
        store.set_data(id, data | CLOSED);
        key_apply(l, board_set_ ? cur_.data() : nullptr, key, &board_);
        copy_key(cur_.data(), key, len);
        copy_key(child, key, len);
        board_set_ = true;
        expanded++;
        done++;
        // A successor's key is its parent's with one marble's byte changed, and those of
        // the marbles of its colour it passes; and where the packed key is a word, its
        // number changes by those marbles' shares alone. A wall hit, or a longer packed
        // key, has the key made in full.
        const uint64_t word = word_keys ? packer.word_of(parent_.data()) : 0;
        for (size_t grp = 0; grp + 1 < l.group_start.size(); grp++)
        for (int s = l.group_start[grp], first = s, last = l.group_start[grp + 1] - 1; s <= last;
             s++) {
            const int from = key[s];
            // Every way's first leg at once: most are shut next to the marble, and most
            // others are one leg to a rest, which changes nothing on the board.
            RulesWays w;
            rules_board_ways(&board_, from, &w);
            if (!w.ways)
                continue;
            // The marble keeps its place while it rests between its neighbours of its
            // colour.
            const int below = s > first ? key[s - 1] : -1;
            const int above = s < last ? key[s + 1] : (int)RB_CELLS;
            const uint64_t* share = word_keys ? packer.share(s) : nullptr;
            const uint64_t lifted = word_keys ? word - share[from] : 0;
            for (unsigned ways = w.ways; ways; ways &= ways - 1) {
                const int dir = __builtin_ctz(ways);
                int to = w.end[dir], charge = 1, kind = 0;
                const bool chained = to == RULES_CHAIN;
                bool walls = false;  // a crumbling wall of the key was hit
                if (chained) {
                    if (!chain(from, dir))
                        continue;
                    to = chain_.to;
                    charge = chain_.charge;
                    kind = chain_.stop_kind;
                    walls = chain_.crumble != CRUMBLE_NONE &&
                            l.crumble_index[chain_.crumble_cell] != NO_WALL;
                }
                made++;
                const int g2 = g + charge;
                const uint8_t* ck = child;
                uint64_t packed;
                if (word_keys && !walls) {
                    if (to > below && to < above) {
                        child[s] = (uint8_t)to;
                        packed = lifted + share[to];
                    } else {
                        copy_key(moved, key, len);
                        packed = to < below
                                     ? packer.word_passing_by<-1>(lifted, key, s, first, to, moved)
                                     : packer.word_passing_by<1>(lifted, key, s, last, to, moved);
                        ck = moved;
                    }
                } else {
                    packed = repack(s, to, chained);
                    ck = moved;
                }
                // A formed figure leaves nothing to estimate, so the figure is looked
                // for only where the estimate is 0.
                const int h = heuristic ? heuristic->estimate_after(base_, s, from, to, ck) : 0;
                if (h == 0 && rules_rest_checks_figure(kind) && formed_after(from, to, ck)) {
                    reached_goal(g2, from, dir);
                    continue;
                }
                // An estimate falls by no more than a move's charge.
                const int estimate = heuristic ? std::max(at_least_one(h), (int)f - g2) : 0;
                if (h >= Heuristic::INF || g2 > G_MAX || g2 + estimate > bound) {
                    pass_over(h, g2, g2 + estimate);
                    continue;
                }
                // Into the mail of its owner.
                uint8_t* e;
                if (one_owner) {
                    if (used + entry + KEY_SLACK > fits) {
                        own.used = used;
                        make_room(0);
                        base = own.bytes.data();
                        fits = own.bytes.size();
                    }
                    e = base + used;
                    used += entry;
                } else {
                    uint8_t bytes[8 + KEY_SLACK] = {};
                    memcpy(bytes, &packed, 8);
                    const uint8_t* const k = word_keys ? bytes : packed_.data();
                    const size_t owner = (size_t)store.holder(store.hash(k));  // all hash alike
                    Mail& mail = out[owner];
                    if (mail.used + entry + KEY_SLACK > mail.bytes.size())
                        make_room(owner);
                    e = &mail.bytes[mail.used];
                    mail.used += entry;
                }
                if (word_keys)
                    memcpy(e, &packed, 8);  // into the slack
                else
                    copy_key(e, packed_.data(), plen);
                e[plen] = (uint8_t)g2;
                e[plen + 1] = (uint8_t)std::min(estimate, 255);
            }
            child[s] = (uint8_t)from;
        }
    }
    if (one_owner)
        own.used = used;
    generated += made;
    note_memory();
    return !open.empty(f);
}

bool Worker::chain(int from, int dir)
{
    if (rules_board_move_chain(&board_, from, dir, &chain_) != MOVE_DONE)
        return false;
    rules_board_unmove(&board_, &chain_);
    return true;
}

uint64_t Worker::repack(int s, int to, bool chained)
{
    const KeyLayout& l = s_.layout_;
    MoveResult plain{};
    plain.to = to;
    plain.crumble = CRUMBLE_NONE;
    int slot = key_after_slot_move(l, key_.data(), s, chained ? chain_ : plain, moved_.data());
    s_.packer_.pack_after(parent_.data(), key_.data(), moved_.data(), s, slot, packed_.data());
    return s_.packer_.word_keys() ? s_.packer_.word_of(packed_.data()) : 0;
}

bool Worker::formed_after(int from, int to, const uint8_t* key)
{
    // Only the marbles count for the figure: the moved one is set on the board for the
    // check, and taken back.
    const int8_t colour = board_.marble[from];
    board_.marble[from] = -1;
    board_.marble[to] = colour;
    const bool formed_there = formed(key);
    board_.marble[to] = -1;
    board_.marble[from] = colour;
    return formed_there;
}

void Worker::reached_goal(int g2, int from, int dir)
{
    if (goal_charge >= 0 && g2 >= goal_charge)
        return;
    goal_charge = g2;
    goal_key.assign(key_.begin(), key_.begin() + s_.layout_.key_len + KEY_SLACK);
    goal_from = from;
    goal_dir = dir;
    s_.note_goal(g2);
}

void Worker::pass_over(int h, int g2, int f2)
{
    if (h >= Heuristic::INF)
        return;  // the figure can no longer be formed from there
    if (g2 > G_MAX) {
        dropped = std::min(dropped, g2);  // beyond what a data byte counts
        s_.note_dropped(g2);
        return;
    }
    beyond(f2);
}

void Worker::make_room(size_t to)
{
    // Another owner's batch goes as soon as it is full: batches that grew without end
    // would stay that large in every thread's spares.
    if (to != (size_t)index_ && out[to].used)
        send(to);
    Mail& batch = out[to];
    if (batch.used + entry_ + KEY_SLACK > batch.bytes.size())
        batch.bytes.resize(std::max<size_t>(MAIL_BYTES, batch.bytes.size() * 2));
}

void Worker::take(const Mail& mail)
{
    const int plen = s_.packed_len_;
    const size_t entry = (size_t)plen + 2;
    const uint8_t* const end = mail.bytes.data() + mail.used;
    // Most states were stored before and are no cheaper now: the others, added, reached
    // more cheaply or with no room for them, are seen to out of the loop.
    auto settle = [this, plen](const uint8_t* e, const StateStore::Spot& at, StateStore::Walked w)
        __attribute__((noinline)) {
        const int g = e[plen];
        const int f = g + e[plen + 1];
        const StateStore::Found found = store.found(e, at, w, open_data(g));
        if (found.data) {
            store.set_data((uint32_t)found.id, open_data(g));  // reached more cheaply
            open.push(f, f - g, (uint32_t)found.id);
            return;
        }
        // Added, or its segment must grow first.
        int64_t id = found.id >= 0 ? found.id : insert(e, store.hash(e), g);
        if (id < 0) {
            dropped = std::min(dropped, f);
            s_.note_dropped(f);
            return;
        }
        open.push(f, f - g, (uint32_t)id);
    };
    // Each state's slot is asked for a few states before its lookup, and where it lies is
    // worked out then, once. The ring holds the spots of the states from e on, twice as
    // many places as those: a spot goes in before the lookup that reads the one before it.
    enum { RING = 2 * LOOKUP_AHEAD };
    StateStore::Spot spots[RING];
    auto lookups = [&](auto kept) {
        constexpr int KEPT = decltype(kept)::value;
        auto fill = [&](StateStore::Spot& at, const uint8_t* key) {
            at = store.spot<KEPT>(store.hash<KEPT>(key));
            store.prefetch(at);
        };
        auto look = [&](const uint8_t* e, StateStore::Spot& at) __attribute__((always_inline)) {
            const uint8_t data = open_data(e[plen]);
            const StateStore::Walked w = store.look<KEPT>(e, &at);
            // Stored before, and no cheaper now: closed (negative as a signed byte), or
            // open at as many charges or fewer.
            if (w.data && (int8_t)w.data <= (int8_t)data)
                return;
            settle(e, at, w);
        };
        const uint8_t* e = mail.bytes.data();
        const uint8_t* ahead = e;
        size_t r = 0;
        for (; r < LOOKUP_AHEAD && ahead < end; r++, ahead += entry)
            fill(spots[r], ahead);
        for (r = 0; ahead < end; e += entry, ahead += entry, r++) {
            fill(spots[(r + LOOKUP_AHEAD) % RING], ahead);
            look(e, spots[r % RING]);
        }
        for (; e < end; e += entry, r++)
            look(e, spots[r % RING]);  // the last few, all asked for
    };
    // How keys are kept is asked once for the batch.
    if (store.kept_in_part())
        lookups(std::integral_constant<int, 1>());
    else
        lookups(std::integral_constant<int, 0>());
}

bool Worker::take_inbox()
{
    if (inbox.waiting.load(std::memory_order_acquire) == 0)
        return false;
    {
        std::lock_guard<std::mutex> hold(inbox.lock);
        taken_.swap(inbox.batches);
        inbox.waiting.store(0, std::memory_order_relaxed);
    }
    for (const Mail& m : taken_)
        taken_bytes_ += m.bytes.capacity();
    note_memory();
    for (Mail& m : taken_) {
        take(m);
        s_.busy_.fetch_sub(1);
        taken_bytes_ -= m.bytes.capacity();
        m.used = 0;
        // Emptied batches carry the next ones; a few are enough.
        if (spare_.size() < 2 * out.size())
            spare_.push_back(std::move(m));
    }
    taken_.clear();
    return true;
}

void Worker::send(size_t owner)
{
    Mail batch;
    if (!spare_.empty()) {
        batch = std::move(spare_.back());
        spare_.pop_back();
    }
    std::swap(batch, out[owner]);
    Inbox& to = s_.workers_[owner]->inbox;
    s_.busy_.fetch_add(1);  // counted before the owner can take it and count it off
    std::lock_guard<std::mutex> hold(to.lock);
    to.batches.push_back(std::move(batch));
    to.waiting.fetch_add(1, std::memory_order_release);
}

void Worker::publish()
{
    shown_generated.store(generated, std::memory_order_relaxed);
    shown_stored.store(store.count(), std::memory_order_relaxed);
    shown_bytes.store(store.bytes() + bytes(), std::memory_order_relaxed);
}

void Worker::work_total(size_t f)
{
    const size_t owners = s_.workers_.size();
    for (;;) {
        if (s_.cut_.load(std::memory_order_relaxed))
            return;  // what is left waits for the next pass, if any
        bool mail = take_inbox();
        expand(f);
        // The states made for this thread go straight in; the others' are sent.
        Mail& own = out[(size_t)index_];
        if (own.used) {
            take(own);
            own.used = 0;
        }
        for (size_t o = 0; o < owners; o++)
            if (o != (size_t)index_ && out[o].used)
                send(o);
        note_memory();
        publish();
        if (index_ == 0)
            s_.tick();
        if (mail || !open.empty(f))
            continue;
        if (owners == 1)
            return;
        // Nothing left here: wait for mail, or for every thread to run out.
        s_.busy_.fetch_sub(1);
        for (int spins = 0;; spins++) {
            if (s_.busy_.load() == 0 || s_.cut_.load(std::memory_order_relaxed))
                return;
            if (inbox.waiting.load(std::memory_order_acquire) > 0) {
                s_.busy_.fetch_add(1);  // the batch still counts: never 0 in between
                break;
            }
            if (spins >= IDLE_SPINS) {
                if (index_ == 0)
                    s_.tick();
                std::this_thread::yield();
            }
        }
    }
}

Search::Search(const RulesBoard* board, const SolveOptions& options)
    : start_(*board), options_(options)
{
    key_layout_init(&layout_, board);
    // The estimate's distances also tell which cells each colour can ever rest on.
    std::unique_ptr<Heuristic> h(new Heuristic(*board, layout_));
    reach_ = h->resting_cells(layout_, *board);
    packer_.init(layout_, reach_);
    packed_len_ = packer_.packed_len();
    if (options.algo == ALGO_ASTAR) {
        h->set_assignment(options.assignment);
        heuristic_ = std::move(h);
    }
    size_t n = (size_t)std::max(1, options.threads);
    quota_ = (options.max_states + n - 1) / n;
    memory_ = options.memory / n;
    workers_.reserve(n);
    for (size_t i = 0; i < n; i++)
        workers_.emplace_back(new Worker(this, (int)i));
    barrier_.reset(new Barrier((int)n));
}

void Search::note_memory()
{
    for (auto& w : workers_)
        w->note_memory();
}

void Search::show_progress(double t)
{
    if (!options_.progress || t - last_line_ < 1.0)
        return;
    uint64_t generated = 0, stored = 0, bytes = 0;
    for (auto& w : workers_) {
        generated += w->shown_generated.load(std::memory_order_relaxed);
        stored += w->shown_stored.load(std::memory_order_relaxed);
        bytes += w->shown_bytes.load(std::memory_order_relaxed);
    }
    progress_line((int)f_, stored, (size_t)bytes,
                  (double)(generated - last_generated_) / (t - last_line_));
    last_line_ = t;
    last_generated_ = generated;
}

void Search::tick()
{
    double t = since(t0_);
    if (options_.seconds > 0 && t >= options_.seconds)
        cut_.store(true, std::memory_order_relaxed);
    show_progress(t);
}

void Search::decide()
{
    bool open_here = false;
    size_t next = SIZE_MAX;
    for (size_t i = 0; i < workers_.size(); i++) {
        Worker& w = *workers_[i];
        dropped_ = std::min(dropped_, w.dropped);
        if (w.goal_charge >= 0 && (goal_charge_ < 0 || w.goal_charge < goal_charge_)) {
            goal_charge_ = w.goal_charge;
            goal_worker_ = (int)i;
        }
        // A pass cut short may leave states in the mail: they belong to this total or
        // a later one, so this total goes on.
        open_here = open_here || !w.open.empty(f_) || w.holds_mail();
        next = std::min(next, w.open.lowest(f_));
    }
    if (open_here)
        next = f_;
    double t = since(t0_);
    show_progress(t);
    // The next pass starts with every thread at work and the batches left waiting.
    int waiting = 0;
    for (auto& w : workers_)
        waiting += w->inbox.waiting.load();
    busy_.store((int)workers_.size() + waiting);
    cut_.store(false);
    if (goal_charge_ >= 0 && (size_t)goal_charge_ <= f_) {
        stop_ = true;
        return;
    }
    if (hand_over_ && dropped_ != INT_MAX && (goal_charge_ < 0 || goal_charge_ > dropped_)) {
        stop_ = true;
        return;
    }
    if (options_.seconds > 0 && next != SIZE_MAX && t >= options_.seconds) {
        timed_out_ = true;
        stop_ = true;
        return;
    }
    if (open_here)
        return;  // another pass at this total
    if (next == SIZE_MAX) {
        stop_ = true;  // every state was searched
        return;
    }
    f_ = next;
    if ((goal_charge_ >= 0 && (size_t)goal_charge_ <= f_) || f_ > (size_t)dropped_) {
        stop_ = true;
        return;
    }
    if (options_.bound >= 0 && f_ > (size_t)options_.bound) {
        for (auto& w : workers_)
            w->over = true;
        stop_ = true;
        return;
    }
    reached_ = f_;
}

void Search::thread_main(int index)
{
    Worker& w = *workers_[(size_t)index];
    w.settle();
    while (!stop_) {
        w.work_total(f_);
        barrier_->wait([this] { decide(); });
    }
}

SolveResult Search::run()
{
    t0_ = Clock::now();
    SolveResult r;
    hand_over_ = heuristic_ != nullptr;
    std::vector<uint8_t> key((size_t)layout_.key_len + KEY_SLACK);
    key_encode(layout_, &start_, key.data());
    int h0 = heuristic_ ? at_least_one(heuristic_->estimate(key.data())) : 0;
    if (h0 >= Heuristic::INF) {
        r.outcome = SOLVE_NONE;
        r.seconds = since(t0_);
        return r;
    }
    std::vector<uint8_t> packed((size_t)packed_len_ + KEY_SLACK);
    packer_.pack(key.data(), packed.data());
    Worker& first = *workers_[(size_t)owner_of(packed.data())];
    int64_t start_id = first.insert(packed.data(), first.store.hash(packed.data()), 0);
    if (start_id < 0) {
        r.outcome = SOLVE_GAVE_UP;  // not even room for the start
        r.seconds = since(t0_);
        return r;
    }
    first.open.push((size_t)h0, h0, (uint32_t)start_id);
    f_ = reached_ = (size_t)h0;
    busy_.store((int)workers_.size());
    if (options_.bound >= 0 && f_ > (size_t)options_.bound) {
        first.over = true;
        stop_ = true;
    }
    if (workers_.size() == 1) {
        thread_main(0);
    } else {
        std::vector<std::thread> pool;
        for (size_t i = 1; i < workers_.size(); i++)
            pool.emplace_back(&Search::thread_main, this, (int)i);
        thread_main(0);
        for (std::thread& t : pool)
            t.join();
    }
    note_memory();

    bool over = false;
    for (auto& w : workers_) {
        r.expanded += w->expanded;
        r.generated += w->generated;
        r.stored += w->store.count();
        r.peak_bytes += w->peak_bytes;
        over = over || w->over;
        dropped_ = std::min(dropped_, w->dropped);
    }
    r.lower_bound = (int)std::min(reached_, (size_t)INT_MAX);
    if (goal_charge_ >= 0 && goal_charge_ <= dropped_ && !timed_out_) {
        r.outcome = SOLVE_FOUND;
        r.optimal = goal_charge_;
        if (!read_solution(&r, *workers_[(size_t)goal_worker_])) {
            fprintf(stderr, "ERROR: the solution could not be read back\n");
            r.outcome = SOLVE_GAVE_UP;
            r.optimal = -1;
        }
    } else if (timed_out_) {
        r.outcome = SOLVE_TIMED_OUT;
    } else if (dropped_ != INT_MAX) {
        r.outcome = SOLVE_GAVE_UP;  // a dearer solution, if any, is not proven optimal
        if (hand_over_)
            handover_ = std::min((int)reached_, dropped_);
    } else if (over) {
        r.outcome = SOLVE_OVER_BOUND;
    } else {
        r.outcome = SOLVE_NONE;
    }
    r.seconds = since(t0_);
    return r;
}

int64_t Search::find(const uint8_t* key, uint8_t* data)
{
    std::vector<uint8_t> packed((size_t)packed_len_ + KEY_SLACK);
    packer_.pack(key, packed.data());
    Worker& w = *workers_[(size_t)owner_of(packed.data())];
    int64_t id = w.store.find(packed.data(), w.store.hash(packed.data()));
    if (id >= 0)
        *data = w.store.data((uint32_t)id);
    return id;
}

// Finds a way from the start to the state with this key, reached with charges g: each
// closed state was reached from a closed one whose charges and move add up to its own,
// so the moves that could have led to it are tried, depth first, until the start.
bool Search::trace(const std::vector<uint8_t>& key, int g, std::set<std::string>* seen,
                   std::vector<SolveStep>* steps, RulesBoard* board)
{
    const int len = layout_.key_len;
    std::vector<uint8_t> start((size_t)len + KEY_SLACK);
    key_encode(layout_, &start_, start.data());
    if (memcmp(key.data(), start.data(), (size_t)len) == 0)
        return true;
    std::vector<uint8_t> prev((size_t)len + KEY_SLACK), after((size_t)len + KEY_SLACK);
    for (size_t grp = 0; grp + 1 < layout_.group_start.size(); grp++) {
        for (int s = layout_.group_start[grp]; s < layout_.group_start[grp + 1]; s++) {
            int to = key[(size_t)s];
            for (int from = 0; from < RB_CELLS; from++) {
                if (!reach_[grp][(size_t)from])
                    continue;
                bool taken = false;
                for (int o = 0; o < layout_.marbles; o++)
                    taken = taken || (o != s && key[(size_t)o] == from);
                if (taken)
                    continue;
                // The move may have hit a crumbling wall beyond its rest, from any side.
                for (int hit = -1; hit <= DIR_LEFT; hit++) {
                    if (hit < 0 && from == to)
                        continue;
                    if (hit >= 0 && layout_.crumble_index[to + key_board_step(hit)] == NO_WALL)
                        continue;
                    key_before_move(layout_, key.data(), from, to, hit < 0 ? 0 : hit, hit >= 0,
                                    prev.data());
                    if (hit >= 0) {
                        int wall = layout_.crumble_index[to + key_board_step(hit)];
                        int v = key_wall(layout_, prev.data(), wall);
                        int cell = layout_.crumble_cell[(size_t)wall];
                        if (v > start_.hits[cell] + 1)
                            continue;  // more hits than the wall ever had
                    }
                    uint8_t data = 0;
                    if (find(prev.data(), &data) < 0 || !(data & CLOSED) || data_g(data) > g)
                        continue;
                    std::string name(prev.begin(), prev.begin() + len);
                    if (seen->count(name))
                        continue;
                    key_apply(layout_, nullptr, prev.data(), board);
                    for (int dir = DIR_UP; dir <= DIR_LEFT; dir++) {
                        MoveResult m;
                        if (rules_board_move(board, from, dir, &m) != MOVE_DONE)
                            continue;
                        key_after_move(layout_, prev.data(), m, after.data());
                        rules_board_unmove(board, &m);
                        if (data_g(data) + m.charge != g ||
                            memcmp(after.data(), key.data(), (size_t)len) != 0)
                            continue;
                        seen->insert(name);
                        std::vector<uint8_t> p = prev;
                        if (trace(p, data_g(data), seen, steps, board)) {
                            steps->push_back({rules_board_x(from), rules_board_y(from), dir});
                            return true;
                        }
                        break;
                    }
                }
            }
        }
    }
    return false;
}

bool Search::read_solution(SolveResult* r, const Worker& goal)
{
    uint8_t data = 0;
    if (find(goal.goal_key.data(), &data) < 0)
        return false;
    std::set<std::string> seen;
    RulesBoard board = start_;
    seen.insert(std::string(goal.goal_key.begin(), goal.goal_key.begin() + layout_.key_len));
    if (!trace(goal.goal_key, data_g(data), &seen, &r->steps, &board))
        return false;
    r->steps.push_back({rules_board_x(goal.goal_from), rules_board_y(goal.goal_from), goal.goal_dir});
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

static bool progress_open = false;  // a progress line stands unended on the terminal

void progress_line(int f, uint64_t stored, size_t bytes, double generated_per_second)
{
    bool terminal = isatty(STDERR_FILENO);
    fprintf(stderr, "%sprogress: f %d, %llu states stored, %.0f MB, %.0f generated/s%s",
            terminal ? "\r" : "", f, (unsigned long long)stored,
            (double)bytes / (1024.0 * 1024.0), generated_per_second, terminal ? "\033[K" : "\n");
    progress_open = terminal;
}

void progress_line_end(void)
{
    if (progress_open)
        fputc('\n', stderr);
    progress_open = false;
}

static SolveResult search_board(const RulesBoard* board, const SolveOptions& options);

SolveResult solve_board(const RulesBoard* board, const SolveOptions& options)
{
    SolveResult r = search_board(board, options);
    progress_line_end();
    return r;
}

static SolveResult search_board(const RulesBoard* board, const SolveOptions& options)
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
