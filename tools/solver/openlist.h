// The search's open states: one stack of ids per estimated total, kept in fixed chunks
// from a pool, so a frontier costs four bytes a state and no doubling slack.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

class OpenList {
public:
    enum { CHUNK_IDS = 255 };
    struct Chunk {
        uint32_t count;
        uint32_t id[CHUNK_IDS];
    };
    // Chunks for the lists that share it: a list that drains passes its chunks on to
    // the others instead of keeping them for itself.
    class Pool {
    public:
        Chunk* take();
        void give(Chunk* c) { free_.push_back(c); }
        size_t chunks() const { return all_.size(); }  // made so far
        size_t bytes() const
        {
            return all_.size() * sizeof(Chunk) + free_.capacity() * sizeof(Chunk*);
        }

    private:
        std::vector<Chunk*> free_;                 // emptied chunks for reuse
        std::vector<std::unique_ptr<Chunk>> all_;  // every chunk made
    };

    OpenList() = default;
    OpenList(const OpenList&) = delete;
    OpenList& operator=(const OpenList&) = delete;

    // Chunks from then on come from this pool, which outlives the list, and whose bytes
    // the list no longer counts. Only while the list is empty.
    void share(Pool* pool) { pool_ = pool; }

    // Inline while the top chunk has room, or ids left: a search pushes and pops every
    // state it queues.
    void push(size_t f, uint32_t id)
    {
        if (f < top_.size() && top_[f] && top_[f]->count < CHUNK_IDS) {
            Chunk* top = top_[f];
            top->id[top->count++] = id;
            return;
        }
        push_new_chunk(f, id);
    }

    // Takes the last id pushed at f; false when none is left there.
    bool pop(size_t f, uint32_t* id)
    {
        if (f >= top_.size() || !top_[f])
            return false;
        Chunk* top = top_[f];
        *id = top->id[--top->count];
        if (top->count == 0)
            drop_top(f);
        return true;
    }

    // The id that pop(f) will give `ahead` pops from now, when it lies in the same chunk;
    // false otherwise. For asking for its memory early, before every pop.
    bool peek(size_t f, size_t ahead, uint32_t* id) const
    {
        if (f >= top_.size() || !top_[f])
            return false;
        const Chunk* top = top_[f];
        if (ahead >= top->count)
            return false;
        *id = top->id[top->count - 1 - ahead];
        return true;
    }

    // The store's ids changed: moved(ids, n) rewrites each run of queued ids in place.
    template <class F>
    void remap(F moved)
    {
        for (std::vector<Chunk*>& b : buckets_)
            for (Chunk* c : b)
                moved(c->id, (size_t)c->count);
    }

    bool empty(size_t f) const { return f >= top_.size() || !top_[f]; }

    // The smallest total from f on that holds an id; limit() when none does.
    size_t lowest(size_t f) const
    {
        while (f < buckets_.size() && buckets_[f].empty())
            f++;
        return f < buckets_.size() ? f : buckets_.size();
    }

    // One past the largest total that ever held an id.
    size_t limit() const { return buckets_.size(); }

    // Bytes of the bucket heads, and of the chunks made so far unless they come from a
    // shared pool.
    size_t bytes() const;

private:
    void push_new_chunk(size_t f, uint32_t id);  // f's top chunk is full, or f has none
    void drop_top(size_t f);                      // f's top chunk is empty: back to the pool

    std::vector<std::vector<Chunk*>> buckets_;  // per total: its chunks, the top one last
    // Per total its top chunk, null for none, beside buckets_: a push or pop reads one
    // pointer.
    std::vector<Chunk*> top_;
    size_t head_bytes_ = 0;  // of the buckets' own arrays, which only push_new_chunk grows
    Pool own_;
    Pool* pool_ = &own_;
};
