// Open states in chunked stacks: pushes and pops touch only the top chunk of a total.
#include "openlist.h"

void OpenList::push(size_t f, uint32_t id)
{
    if (f >= buckets_.size())
        buckets_.resize(f + 1);
    std::vector<Chunk*>& b = buckets_[f];
    if (b.empty() || b.back()->count == CHUNK_IDS) {
        Chunk* c;
        if (!free_.empty()) {
            c = free_.back();
            free_.pop_back();
        } else {
            all_.emplace_back(new Chunk);
            c = all_.back().get();
        }
        c->count = 0;
        b.push_back(c);
    }
    Chunk* top = b.back();
    top->id[top->count++] = id;
}

bool OpenList::pop(size_t f, uint32_t* id)
{
    if (f >= buckets_.size())
        return false;
    std::vector<Chunk*>& b = buckets_[f];
    if (b.empty())
        return false;
    Chunk* top = b.back();
    *id = top->id[--top->count];
    if (top->count == 0) {
        free_.push_back(top);
        b.pop_back();
    }
    return true;
}

bool OpenList::peek(size_t f, size_t ahead, uint32_t* id) const
{
    if (f >= buckets_.size() || buckets_[f].empty())
        return false;
    const Chunk* top = buckets_[f].back();
    if (ahead >= top->count)
        return false;
    *id = top->id[top->count - 1 - ahead];
    return true;
}

size_t OpenList::bytes() const
{
    size_t n = all_.size() * sizeof(Chunk) + buckets_.capacity() * sizeof(buckets_[0]) +
               free_.capacity() * sizeof(Chunk*);
    for (const std::vector<Chunk*>& b : buckets_)
        n += b.capacity() * sizeof(Chunk*);
    return n;
}
