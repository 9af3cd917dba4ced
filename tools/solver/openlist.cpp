// Open states in chunked stacks: pushes and pops touch only the top chunk of a total.
#include "openlist.h"

// Keeps chunks moving between totals: push_new_chunk takes one from the pool when a total's top
// chunk cannot hold another id, and drop_top gives it back once emptied, keeping top_ in step with
// buckets_.
OpenList::Chunk* OpenList::Pool::take()
{
    if (!free_.empty()) {
        Chunk* c = free_.back();
        free_.pop_back();
        return c;
    }
    all_.emplace_back(new Chunk);
    return all_.back().get();
}

void OpenList::push_new_chunk(size_t f, uint32_t id)
{
    if (f >= buckets_.size()) {
        buckets_.resize(f + 1);
        top_.resize(f + 1, nullptr);
    }
    Chunk* c = pool_->take();
    c->count = 1;
    c->id[0] = id;
    std::vector<Chunk*>& b = buckets_[f];
    // Only this array's growth is added, so bytes() needs no walk over the buckets.
    const size_t had = b.capacity();
    b.push_back(c);
    top_[f] = c;
    head_bytes_ += (b.capacity() - had) * sizeof(Chunk*);
}

void OpenList::drop_top(size_t f)
{
    std::vector<Chunk*>& b = buckets_[f];
    pool_->give(b.back());
    b.pop_back();
    top_[f] = b.empty() ? nullptr : b.back();
}

size_t OpenList::bytes() const
{
    size_t n = buckets_.capacity() * sizeof(buckets_[0]) + top_.capacity() * sizeof(top_[0]);
    if (pool_ == &own_)
        n += own_.bytes();
    return n + head_bytes_;
}
