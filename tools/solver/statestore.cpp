// The state store: records in insertion order, an open-addressing table of their ids.
#include "statestore.h"

#include <string.h>

enum { FIRST_SLOTS = 1 << 10, ID_BITS = 27 };
static const uint32_t ID_MASK = (1u << ID_BITS) - 1;

// Multiply-xorshift over eight bytes at a time; keys are short.
static uint64_t key_hash(const uint8_t* key, int len)
{
    uint64_t h = 0x9e3779b97f4a7c15ull ^ (uint64_t)len;
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t w;
        memcpy(&w, key + i, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    uint64_t w = 0;
    memcpy(&w, key + i, (size_t)(len - i));
    h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 32;
    return h;
}

// The top bits of the hash, kept in the slot: most mismatches never touch the arena.
static uint32_t tag_of(uint64_t h) { return (uint32_t)(h >> 59) << ID_BITS; }

StateStore::StateStore(int key_len) : key_len_(key_len), record_(key_len + 4)
{
    slots_.assign(FIRST_SLOTS, 0);
    mask_ = FIRST_SLOTS - 1;
}

int64_t StateStore::find(const uint8_t* key) const
{
    uint64_t h = key_hash(key, key_len_);
    uint32_t tag = tag_of(h);
    for (uint64_t i = h & mask_;; i = (i + 1) & mask_) {
        uint32_t s = slots_[i];
        if (s == 0)
            return -1;
        if ((s & ~ID_MASK) != tag)
            continue;
        uint32_t id = (s & ID_MASK) - 1;
        if (memcmp(record(id), key, (size_t)key_len_) == 0)
            return id;
    }
}

int64_t StateStore::add(const uint8_t* key, uint32_t data)
{
    if (count_ >= MAX_STATES - 1)
        return -1;
    // Grow at three quarters full: linear probing stays short below that.
    if ((count_ + 1) * 4 > (mask_ + 1) * 3)
        grow();
    uint32_t id = (uint32_t)count_;
    if ((id >> BLOCK_SHIFT) >= blocks_.size())
        blocks_.emplace_back(new uint8_t[((size_t)1 << BLOCK_SHIFT) * (size_t)record_]);
    uint8_t* r = record(id);
    memcpy(r, key, (size_t)key_len_);
    memcpy(r + key_len_, &data, 4);
    uint64_t h = key_hash(key, key_len_);
    uint64_t i = h & mask_;
    while (slots_[i] != 0)
        i = (i + 1) & mask_;
    slots_[i] = tag_of(h) | (id + 1);
    count_++;
    return id;
}

uint32_t StateStore::data(uint32_t id) const
{
    uint32_t d;
    memcpy(&d, record(id) + key_len_, 4);
    return d;
}

void StateStore::set_data(uint32_t id, uint32_t data)
{
    memcpy(record(id) + key_len_, &data, 4);
}

void StateStore::grow()
{
    uint64_t size = (mask_ + 1) * 2;
    std::vector<uint32_t> slots(size, 0);
    uint64_t mask = size - 1;
    for (uint64_t id = 0; id < count_; id++) {
        uint64_t h = key_hash(record((uint32_t)id), key_len_);
        uint64_t i = h & mask;
        while (slots[i] != 0)
            i = (i + 1) & mask;
        slots[i] = tag_of(h) | ((uint32_t)id + 1);
    }
    slots_.swap(slots);
    mask_ = mask;
}

size_t StateStore::bytes() const
{
    return blocks_.size() * ((size_t)1 << BLOCK_SHIFT) * (size_t)record_ +
           slots_.capacity() * sizeof(uint32_t);
}
