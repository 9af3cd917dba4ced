// Iterative deepening with a transposition table: each pass searches depth first every
// state whose total stays within the pass's bound. The table keeps, per state, the
// cheapest charges it was entered with in this pass (a state entered again no cheaper is
// passed over: its subtree was or is being searched with at least as much to spend) and
// the lower bound its last full search proved, which later passes use as its estimate.
// Threads share the table and take the subtrees below the first few moves in turn.
#include "deepen.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "heuristic.h"
#include "statekey.h"
#include "statestore.h"

namespace {

using Clock = std::chrono::steady_clock;

enum {
    WAYS = 4,                 // entries of a bucket at least, one of which a new state
                              // replaces
    LINE = 64,                // bytes of a bucket that holds WAYS entries or more
    STRIPES = 1 << 12,        // locks, each guarding every STRIPES-th bucket
    MAX_DEPTH = 1000,         // moves on one path; a longer one ends the search
    MAX_TOTAL = 250,          // charges a table entry counts
    SUBTREES_PER_THREAD = 64  // roots of the threads' searches, per thread
};

// Every entry: what it keeps of the state's packed key, then the charges it was entered
// with in this pass (NOT_ENTERED when it was not), the lower bound proven on the charges
// still needed, and how much work its search took: 0 marks an empty entry, 1 a state its
// own estimate cut off, and a state searched further gets log2 of the states below it,
// plus two. A bucket is one cache line where WAYS entries fit in one, as many entries as
// fit.
//
// A packed key of a word or less is scrambled one to one within its bits; the remainder
// by the number of buckets picks the bucket and the quotient is all the entry keeps,
// since the bucket and the quotient give the key back.
class Table {
public:
    enum { NOT_ENTERED = 255 };  // above every charge a path counts (MAX_TOTAL)

    // Where a state goes: its bucket, and its packed key or the quotient the entry
    // keeps of it (either with KEY_SLACK to spare).
    struct Slot {
        size_t bucket;
        const uint8_t* packed;
        uint8_t quotient[8 + KEY_SLACK];
    };

    Table(int packed_len, size_t bytes, bool shared)
        : packed_len_(packed_len), shared_(shared)
    {
        key_len_ = packed_len;
        quotient_ = packed_len <= 8 && (packed_len + 3) * WAYS <= LINE;
        if (quotient_) {
            buckets_ = std::max<size_t>(1, bytes / LINE);
            bits_ = 8 * packed_len;
            scramble_ = Scramble(bits_);
            uint64_t top = bits_ >= 64 ? UINT64_MAX : (1ull << bits_) - 1;
            uint64_t most = top / buckets_;  // the largest quotient
            key_len_ = 1;
            while (key_len_ < 8 && (most >> (8 * key_len_)) != 0)
                key_len_++;
        }
        entry_len_ = key_len_ + 3;
        ways_ = entry_len_ * WAYS <= LINE ? LINE / entry_len_ : WAYS;
        bucket_len_ = entry_len_ * WAYS <= LINE ? (size_t)LINE : (size_t)entry_len_ * WAYS;
        buckets_ = std::max<size_t>(1, bytes / bucket_len_);
        PageBuffer b(buckets_ * bucket_len_ + KEY_SLACK);
        mem_.swap(b);
        if (!mem_.data())
            buckets_ = 0;
    }
    bool ok() const { return buckets_ > 0; }
    size_t bytes() const { return mem_.size(); }
    uint64_t used() const { return used_.load(std::memory_order_relaxed); }
    // Bytes an entry takes at most.
    static int entry_bytes(int packed_len) { return packed_len + 3; }

    // The slot of a packed key (with KEY_SLACK to spare) of the given hash; the key
    // must stay where it is while the slot is used.
    void place(const uint8_t* packed, uint64_t hash, Slot* slot) const
    {
        slot->packed = packed;
        if (!quotient_) {
            slot->bucket = bucket_of(hash);
            return;
        }
        uint64_t m = scramble_(key_word(packed, packed_len_));
        slot->bucket = (size_t)(m % buckets_);
        uint64_t q = m / buckets_;
        memcpy(slot->quotient, &q, 8);
        memset(slot->quotient + 8, 0, KEY_SLACK);
    }

    // Before a pass (no thread searching): no state has been entered in it yet. A fresh
    // table has nothing to clear, and left untouched it takes no memory until it fills.
    void new_pass()
    {
        if (used() == 0)
            return;
        for (size_t b = 0; b < buckets_; b++)
            for (int w = 0; w < ways_; w++)
                entry(b, w)[key_len_ + G] = NOT_ENTERED;
    }

    // Looks the state up without entering it. True when it was entered in this pass with
    // no more charges than g (pass it over); *learned gets its proven bound, 0 if absent.
    bool probe(const Slot& slot, int g, int* learned)
    {
        size_t b = slot.bucket;
        Lock lock(this, b);
        const uint8_t* e = find(kept(slot), b);
        if (!e) {
            *learned = 0;
            return false;
        }
        *learned = e[key_len_ + LEARNED];
        return e[key_len_ + G] <= g;
    }

    // Enters the state in the pass with charges g. True when it was entered in this pass
    // with no more charges (pass it over); *learned gets its proven bound either way.
    bool enter(const Slot& slot, int g, int* learned)
    {
        size_t b = slot.bucket;
        Lock lock(this, b);
        uint8_t* e = find(kept(slot), b);
        if (!e) {
            e = victim(b);
            if (!e[key_len_ + WORK])
                used_.fetch_add(1, std::memory_order_relaxed);
            memcpy(e, kept(slot), (size_t)key_len_);
            e[key_len_ + LEARNED] = 0;
            e[key_len_ + WORK] = 2;
        } else if (e[key_len_ + G] <= g) {
            *learned = e[key_len_ + LEARNED];
            return true;
        }
        e[key_len_ + G] = (uint8_t)g;
        *learned = e[key_len_ + LEARNED];
        return false;
    }

    // The state, entered with charges g, was cut off by its own estimate h: it is kept
    // where it displaces no state that was searched further.
    void cut(const Slot& slot, int g, int h)
    {
        size_t b = slot.bucket;
        Lock lock(this, b);
        uint8_t* e = find(kept(slot), b);
        if (!e) {
            e = victim(b);
            if (e[key_len_ + WORK] > 1)
                return;
            if (!e[key_len_ + WORK])
                used_.fetch_add(1, std::memory_order_relaxed);
            memcpy(e, kept(slot), (size_t)key_len_);
            e[key_len_ + G] = NOT_ENTERED;
            e[key_len_ + LEARNED] = 0;
            e[key_len_ + WORK] = 1;
        }
        if (e[key_len_ + G] > g)
            e[key_len_ + G] = (uint8_t)g;
        e[key_len_ + LEARNED] = (uint8_t)std::max<int>(e[key_len_ + LEARNED], std::min(h, 255));
    }

    // After a full search of the state: no solution from it charges fewer than bound.
    void learn(const Slot& slot, int bound, int work)
    {
        size_t b = slot.bucket;
        Lock lock(this, b);
        uint8_t* e = find(kept(slot), b);
        if (!e)
            return;  // replaced meanwhile
        e[key_len_ + LEARNED] =
            (uint8_t)std::max<int>(e[key_len_ + LEARNED], std::min(bound, 255));
        e[key_len_ + WORK] = (uint8_t)std::max({(int)e[key_len_ + WORK], std::min(work, 255), 2});
    }

private:
    enum { G = 0, LEARNED = 1, WORK = 2 };  // fields after the key

    // A bucket's lock, taken only when threads share the table.
    struct Lock {
        Lock(Table* t, size_t bucket)
            : flag(t->shared_ ? &t->locks_[bucket % STRIPES] : nullptr)
        {
            if (flag)
                while (flag->exchange(true, std::memory_order_acquire))
                    while (flag->load(std::memory_order_relaxed))
                        __builtin_ia32_pause();
        }
        ~Lock()
        {
            if (flag)
                flag->store(false, std::memory_order_release);
        }
        std::atomic<bool>* flag;
    };
    // What an entry keeps of the slot's key.
    const uint8_t* kept(const Slot& slot) const { return quotient_ ? slot.quotient : slot.packed; }
    size_t bucket_of(uint64_t hash) const
    {
        return (size_t)(((unsigned __int128)hash * buckets_) >> 64);
    }
    uint8_t* entry(size_t b, int way) const
    {
        return mem_.data() + b * bucket_len_ + (size_t)way * (size_t)entry_len_;
    }
    uint8_t* find(const uint8_t* key, size_t b) const
    {
        if (key_len_ <= 8) {
            // A word at a time (the buffer has a word to spare after the last entry).
            uint64_t want = key_word(key, key_len_);
            for (int w = 0; w < ways_; w++) {
                uint8_t* e = entry(b, w);
                if (key_word(e, key_len_) == want && e[key_len_ + WORK])
                    return e;
            }
            return nullptr;
        }
        for (int w = 0; w < ways_; w++) {
            uint8_t* e = entry(b, w);
            if (e[key_len_ + WORK] && memcmp(e, key, (size_t)key_len_) == 0)
                return e;
        }
        return nullptr;
    }
    // The entry a new state takes: an empty one, else the one whose search was cheapest
    // to do again.
    uint8_t* victim(size_t b) const
    {
        uint8_t* best = entry(b, 0);
        for (int w = 0; w < ways_; w++) {
            uint8_t* e = entry(b, w);
            if (e[key_len_ + WORK] < best[key_len_ + WORK])
                best = e;
        }
        return best;
    }

    int packed_len_, key_len_, entry_len_, ways_;
    int bits_ = 0;          // of the packed keys, when scrambled
    Scramble scramble_;
    bool quotient_ = false;  // entries keep the quotient
    bool shared_;
    size_t bucket_len_, buckets_ = 0;
    PageBuffer mem_;
    std::atomic<bool> locks_[STRIPES] = {};
    std::atomic<uint64_t> used_{0};
};

// What every thread of one search shares.
struct Shared {
    const RulesBoard* start;
    KeyLayout layout;
    std::unique_ptr<Heuristic> heuristic;  // each thread's copy shares its tables
    KeyPacker packer;  // the table's keys: a state in the fewest bytes
    std::unique_ptr<Table> table;
    int bound = 0;  // the pass's bound on the total
    Clock::time_point deadline;
    bool timed = false;
    std::atomic<bool> stop{false};   // out of time, or a path too long
    std::atomic<bool> found{false};
    std::atomic<bool> too_deep{false};
    std::mutex result_lock;
    std::vector<SolveStep> solution;
    int solution_charge = -1;
    std::atomic<uint64_t> expanded{0}, generated{0};
};

// A root of a thread's search: a state below the start and the moves to it.
struct Subtree {
    std::vector<uint8_t> key;
    int g, h;
    std::vector<SolveStep> path;
};

class Worker {
public:
    explicit Worker(Shared* s)
        : s_(*s),
          board_(*s->start),
          heuristic_(*s->heuristic),
          len_(s->layout.key_len),
          packed_len_(s->packer.packed_len()),
          keys_((size_t)(MAX_DEPTH + 1) * ((size_t)len_ + KEY_SLACK)),
          packed_((size_t)(MAX_DEPTH + 1) * ((size_t)packed_len_ + KEY_SLACK)),
          hashes_(MAX_DEPTH + 1),
          slots_(MAX_DEPTH + 1),
          bases_(MAX_DEPTH + 1)
    {
    }

    // The next pass's bound: the smallest total that went beyond this one's.
    int next() const { return next_; }
    void reset_next() { next_ = INT_MAX; }

    // The first few moves from the start, breadth first, until there are enough roots;
    // a solution among them is recorded. Returns the roots.
    std::vector<Subtree> split(int want);

    // Searches below one root.
    void search(const Subtree& root)
    {
        key_apply(s_.layout, nullptr, root.key.data(), &board_);
        path_ = root.path;
        memcpy(key_at(0), root.key.data(), (size_t)len_);
        dfs(0, root.g, root.h, false);
        flush();
    }

    void flush()
    {
        s_.expanded += expanded_;
        s_.generated += generated_;
        expanded_ = generated_ = 0;
    }

private:
    uint8_t* key_at(int depth) { return &keys_[(size_t)depth * ((size_t)len_ + KEY_SLACK)]; }
    uint8_t* packed_at(int depth)
    {
        return &packed_[(size_t)depth * ((size_t)packed_len_ + KEY_SLACK)];
    }
    static int at_least_one(int h) { return h == 0 ? 1 : h; }
    void beyond(int f)
    {
        if (f > s_.bound)
            next_ = std::min(next_, f);
    }
    bool formed(const uint8_t* key) const;
    // Is the state at this depth one of the path's before it? A move that charges
    // nothing could otherwise go round in a circle for ever once the table has forgotten
    // it. Only states of the same hash have their keys compared.
    bool on_path(int depth)
    {
        const uint8_t* k = packed_at(depth);
        uint64_t hash = hashes_[(size_t)depth];
        for (int d = depth - 1; d >= 0; d--)
            if (hashes_[(size_t)d] == hash && memcmp(packed_at(d), k, (size_t)packed_len_) == 0)
                return true;
        return false;
    }
    void record(int charge)
    {
        std::lock_guard<std::mutex> lock(s_.result_lock);
        if (s_.solution_charge < 0 || charge < s_.solution_charge) {
            s_.solution = path_;
            s_.solution_charge = charge;
        }
        s_.found = true;
    }
    int dfs(int depth, int g, int h_weak, bool free_move);

    Shared& s_;
    RulesBoard board_;
    Heuristic heuristic_;
    int len_, packed_len_;
    std::vector<uint8_t> keys_;          // the key at each depth of the path
    std::vector<uint8_t> packed_;        // the same packed, as the table keeps them
    std::vector<uint64_t> hashes_;       // and their hashes
    std::vector<Table::Slot> slots_;     // and where the table keeps them
    std::vector<Heuristic::Base> bases_;  // the estimate at each depth
    std::vector<SolveStep> path_;
    int next_ = INT_MAX;
    uint64_t expanded_ = 0, generated_ = 0;
};

bool Worker::formed(const uint8_t* key) const
{
    const RulesBoard* b = &board_;
    if (b->fig_places == 0)
        return rules_board_figure_formed(b, nullptr);
    const KeyLayout& l = s_.layout;
    int colour = b->fig_colour[0];
    for (size_t g = 0; g + 1 < l.group_start.size(); g++) {
        if (l.slot_colour[l.group_start[g]] != colour)
            continue;
        for (int s = l.group_start[g]; s < l.group_start[g + 1]; s++)
            if (rules_board_figure_at(b, key[s] - b->fig_delta[0]))
                return true;
    }
    return false;
}

// Returns a lower bound on the charges of any solution through the state at this depth
// (entered with charges g, by a move that charged nothing when free_move), or the
// solution's charges once one is recorded.
int Worker::dfs(int depth, int g, int h_weak, bool free_move)
{
    if (s_.stop.load(std::memory_order_relaxed) || s_.found.load(std::memory_order_relaxed))
        return INT_MAX;
    if (depth >= MAX_DEPTH) {
        s_.too_deep = true;
        s_.stop = true;
        return INT_MAX;
    }
    const uint8_t* key = key_at(depth);
    uint8_t* packed = packed_at(depth);
    s_.packer.pack(key, packed);
    uint64_t hash = state_hash(packed, packed_len_);
    hashes_[(size_t)depth] = hash;
    // Back on the path by a free move: what is left from here is being searched above.
    // The estimate still bounds it, as the bound this state learns must hold for every
    // path that comes here, circles or not.
    if (free_move && on_path(depth))
        return g + h_weak;
    Table::Slot& slot = slots_[(size_t)depth];
    s_.table->place(packed, hash, &slot);
    int learned = 0;
    if (s_.table->probe(slot, g, &learned))
        return g + std::max(h_weak, learned);  // searched already, no cheaper
    if (g + learned > s_.bound) {
        beyond(g + learned);  // what an earlier search taught cuts it off
        return g + learned;
    }
    expanded_++;
    if ((expanded_ & 0x3fff) == 0) {
        flush();
        if (s_.timed && Clock::now() >= s_.deadline)
            s_.stop = true;
    }
    Heuristic::Base& base = bases_[(size_t)depth];
    heuristic_.prepare(key, &base);
    if (base.strong >= Heuristic::INF) {
        s_.table->cut(slot, g, 255);
        return INT_MAX;
    }
    int h = std::max({at_least_one(base.strong), learned, h_weak});
    if (g + h > s_.bound) {
        beyond(g + h);
        s_.table->cut(slot, g, h);
        return g + h;
    }
    // Only states that are searched further take an entry: one cut off by its own
    // estimate would only crowd out what a search has taught.
    if (s_.table->enter(slot, g, &learned))
        return g + std::max(h, learned);  // another thread has come here meanwhile
    if (g + learned > s_.bound) {
        beyond(g + learned);
        return g + learned;
    }
    uint64_t before = expanded_ + s_.expanded.load(std::memory_order_relaxed);
    int best = INT_MAX;
    uint8_t* ck = key_at(depth + 1);
    for (int s = 0; s < s_.layout.marbles; s++) {
        int from = key[s];
        // Most ways are shut: only the legal ones are tried, in direction order.
        for (unsigned ways = rules_ways_by_dir[rules_board_legal_dirs(&board_, from)]; ways;
             ways &= ways - 1) {
            const int dir = __builtin_ctz(ways);
            MoveResult m;
            if (rules_board_move(&board_, from, dir, &m) != MOVE_DONE)
                continue;
            generated_++;
            int g2 = g + m.charge;
            key_after_slot_move(s_.layout, key, s, m, ck);
            SolveStep step = {rules_board_x(from), rules_board_y(from), dir};
            if (rules_rest_checks_figure(m.stop_kind) && formed(ck)) {
                rules_board_unmove(&board_, &m);
                if (g2 <= s_.bound) {
                    path_.push_back(step);
                    record(g2);
                    path_.pop_back();
                    return g2;
                }
                beyond(g2);
                best = std::min(best, g2);
                continue;
            }
            int hw = heuristic_.estimate_after(base, s, m.from, m.to, ck);
            if (hw >= Heuristic::INF) {
                rules_board_unmove(&board_, &m);
                continue;
            }
            // An estimate falls by no more than a move's charge.
            hw = std::max(at_least_one(hw), h - m.charge);
            if (g2 + hw > s_.bound || g2 > MAX_TOTAL) {
                rules_board_unmove(&board_, &m);
                beyond(g2 + hw);
                best = std::min(best, g2 + hw);
                continue;
            }
            path_.push_back(step);
            int r = dfs(depth + 1, g2, hw, m.charge == 0);
            path_.pop_back();
            rules_board_unmove(&board_, &m);
            if (s_.found.load(std::memory_order_relaxed))
                return r;
            if (s_.stop.load(std::memory_order_relaxed))
                return INT_MAX;
            best = std::min(best, r);
        }
    }
    if (best != INT_MAX) {
        uint64_t work = expanded_ + s_.expanded.load(std::memory_order_relaxed) - before;
        int log = 2;
        while (work >>= 1)
            log++;
        s_.table->learn(slot, best - g, log);
    } else {
        s_.table->learn(slot, 255, 1);  // every move leads nowhere
    }
    return best;
}

std::vector<Subtree> Worker::split(int want)
{
    std::vector<Subtree> layer(1);
    layer[0].key.assign((size_t)len_ + KEY_SLACK, 0);
    key_encode(s_.layout, s_.start, layer[0].key.data());
    layer[0].g = 0;
    layer[0].h = at_least_one(heuristic_.estimate(layer[0].key.data()));
    if (layer[0].h >= Heuristic::INF)
        return {};
    if (layer[0].g + layer[0].h > s_.bound) {
        beyond(layer[0].h);
        return {};
    }
    for (int depth = 0; depth < 4 && (int)layer.size() < want; depth++) {
        std::vector<Subtree> next;
        for (const Subtree& t : layer) {
            key_apply(s_.layout, nullptr, t.key.data(), &board_);
            Heuristic::Base base;
            heuristic_.prepare(t.key.data(), &base);
            for (int s = 0; s < s_.layout.marbles; s++) {
                int from = t.key[s];
                for (int dir = DIR_UP; dir <= DIR_LEFT; dir++) {
                    MoveResult m;
                    if (rules_board_move(&board_, from, dir, &m) != MOVE_DONE)
                        continue;
                    Subtree c;
                    c.key.assign((size_t)len_ + KEY_SLACK, 0);
                    key_after_slot_move(s_.layout, t.key.data(), s, m, c.key.data());
                    c.g = t.g + m.charge;
                    c.path = t.path;
                    c.path.push_back({rules_board_x(from), rules_board_y(from), dir});
                    bool done = rules_rest_checks_figure(m.stop_kind) && formed(c.key.data());
                    int hw = done ? 0 : heuristic_.estimate_after(base, s, m.from, m.to,
                                                                 c.key.data());
                    rules_board_unmove(&board_, &m);
                    if (done) {
                        if (c.g <= s_.bound) {
                            path_ = c.path;
                            record(c.g);
                            return {};
                        }
                        beyond(c.g);
                        continue;
                    }
                    if (hw >= Heuristic::INF)
                        continue;
                    c.h = std::max(at_least_one(hw), t.h - m.charge);
                    if (c.g + c.h > s_.bound) {
                        beyond(c.g + c.h);
                        continue;
                    }
                    next.push_back(std::move(c));
                }
            }
        }
        layer.swap(next);
    }
    return layer;
}

}  // namespace

void deepen_board(const RulesBoard* board, const SolveOptions& options, int lower_bound,
                  double seconds_left, SolveResult* result)
{
    Shared s;
    s.start = board;
    key_layout_init(&s.layout, board);
    s.heuristic.reset(new Heuristic(*board, s.layout));
    s.heuristic->set_assignment(options.assignment);
    s.packer.init(s.layout, s.heuristic->resting_cells(s.layout, *board));
    // No more entries than A* was allowed states.
    uint64_t entry = (uint64_t)Table::entry_bytes(s.packer.packed_len());
    uint64_t bytes = options.memory;
    if (options.max_states < bytes / entry)
        bytes = std::max<uint64_t>(options.max_states * entry, entry * WAYS);
    s.table.reset(new Table(s.packer.packed_len(), (size_t)bytes, options.threads > 1));
    s.timed = seconds_left > 0;
    s.deadline = Clock::now() + std::chrono::microseconds((int64_t)(seconds_left * 1e6));
    result->steps.clear();
    result->optimal = -1;
    if (!s.table->ok()) {
        result->outcome = SOLVE_GAVE_UP;
        return;
    }
    int threads = std::max(1, options.threads);
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < threads; i++)
        workers.emplace_back(new Worker(&s));
    s.bound = std::max(lower_bound, 1);
    Clock::time_point started = Clock::now();
    double last_line = 0;
    for (;;) {
        if (s.timed && Clock::now() >= s.deadline) {
            result->lower_bound = std::max(result->lower_bound, s.bound);
            result->outcome = SOLVE_TIMED_OUT;
            break;
        }
        if (options.bound >= 0 && s.bound > options.bound) {
            result->outcome = SOLVE_OVER_BOUND;
            break;
        }
        if (s.bound > MAX_TOTAL) {
            result->outcome = SOLVE_GAVE_UP;
            break;
        }
        result->lower_bound = std::max(result->lower_bound, s.bound);
        s.table->new_pass();
        for (auto& w : workers)
            w->reset_next();
        std::vector<Subtree> roots =
            workers[0]->split(threads > 1 ? threads * SUBTREES_PER_THREAD : 1);
        std::atomic<size_t> taken{0};
        auto work = [&](Worker* w) {
            for (size_t i; (i = taken.fetch_add(1)) < roots.size();) {
                if (s.stop || s.found)
                    break;
                w->search(roots[i]);
            }
        };
        if (threads == 1) {
            work(workers[0].get());
        } else {
            std::vector<std::thread> pool;
            for (int i = 0; i < threads; i++)
                pool.emplace_back(work, workers[(size_t)i].get());
            for (std::thread& t : pool)
                t.join();
        }
        int next = INT_MAX;
        for (auto& w : workers)
            next = std::min(next, w->next());
        double t = std::chrono::duration<double>(Clock::now() - started).count();
        if (options.progress && t - last_line >= 1.0) {
            last_line = t;
            double rate = t > 0 ? (double)s.generated.load() / t : 0;
            progress_line(s.bound, s.table->used(), s.table->bytes(), rate);
        }
        if (s.found) {
            result->outcome = SOLVE_FOUND;
            result->optimal = s.solution_charge;
            result->steps = s.solution;
            result->lower_bound = s.solution_charge;
            break;
        }
        if (s.too_deep) {
            result->outcome = SOLVE_GAVE_UP;
            break;
        }
        if (s.stop) {
            result->outcome = SOLVE_TIMED_OUT;
            break;
        }
        if (next == INT_MAX) {
            result->outcome = SOLVE_NONE;
            break;
        }
        s.bound = next;
    }
    result->expanded += s.expanded;
    result->generated += s.generated;
    result->stored = std::max<uint64_t>(result->stored, s.table->used());
    result->peak_bytes = std::max(result->peak_bytes, s.table->bytes());
}
