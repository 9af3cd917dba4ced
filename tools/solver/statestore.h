// The solver's store of board states: packed keys and a byte of search data in the slots
// of open hash tables, split into segments that grow one at a time.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

// A zeroed block of memory from the system, in huge pages where it is large enough: the
// store's lookups land anywhere in it, and small pages would miss the TLB on most.
class PageBuffer {
public:
    PageBuffer() = default;
    explicit PageBuffer(size_t bytes) : PageBuffer(bytes, false) {}
    // populate: the pages are given now, in one call, for a buffer about to be written
    // all over.
    PageBuffer(size_t bytes, bool populate);
    ~PageBuffer();
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    PageBuffer(PageBuffer&& other) noexcept { swap(other); }
    PageBuffer& operator=(PageBuffer&& other) noexcept
    {
        swap(other);
        return *this;
    }
    void swap(PageBuffer& other) noexcept;

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Keys are read eight bytes at a time: every buffer a key is passed in has KEY_SLACK
// bytes to spare after the key.
enum { KEY_SLACK = 8 };

// The n <= 8 bytes at p as a word, the bytes past them 0; p has KEY_SLACK to spare.
inline uint64_t key_word(const uint8_t* p, int n)
{
    uint64_t w;
    memcpy(&w, p, 8);
    return n >= 8 ? w : w & ((1ull << (8 * n)) - 1);
}

// The hash of a key of len bytes (with KEY_SLACK to spare): multiply-xorshift over eight
// bytes at a time, inline as keys are short and every state is hashed more than once.
inline uint64_t state_hash(const uint8_t* key, int len)
{
    uint64_t h = 0x9e3779b97f4a7c15ull ^ (uint64_t)len;
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t w;
        memcpy(&w, key + i, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    h = (h ^ key_word(key + i, len - i)) * 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 32;
    return h;
}

// Every state is a fixed-length key and one data byte (0 marks an empty slot), stored
// together in linearly probed slots: a lookup reads one place in memory. The table is
// split by hash into segments; a full segment grows alone, so growing never holds two
// copies of the whole table, and only that segment's ids change. An id is the segment
// in its top bits and the slot below.
class StateStore {
public:
    enum { SEGMENT_SHIFT = 26, SEGMENT_BITS = 5, SEGMENTS = 1 << SEGMENT_BITS };

    // key_len: bytes of a key, the same for every state of one level; at most
    // max_states states are stored. The segments start smaller when max_bytes is too
    // small for their usual start. segments: how many, a power of two up to SEGMENTS;
    // one of several stores of a search takes fewer, so that each is large enough for
    // huge pages. stagger, from 0 to 1: where this store's first sizes lie among the
    // others', so that the segments of all of them grow at different times.
    StateStore(int key_len, uint64_t max_states, uint64_t max_bytes = UINT64_MAX,
               int segments = SEGMENTS, double stagger = 0);
    int segments() const { return segments_; }

    uint64_t hash(const uint8_t* key) const { return state_hash(key, key_len_); }

    // The id of the state with this key, or -1.
    int64_t find(const uint8_t* key, uint64_t hash) const;

    // Whether the hash's segment must grow before one more add; grow() does it, then
    // moved_id gives an old id of that segment its new one until finish_grow. grow fails
    // when the byte limit or max_states leaves no room (add fails then too).
    bool must_grow(uint64_t hash) const
    {
        const Segment& s = seg_[segment_of(hash)];
        return s.count >= s.room;
    }
    bool grow(uint64_t hash);
    int grown() const { return grown_; }  // the segment grow() changed
    uint32_t moved_id(uint32_t old_id) const;
    void finish_grow();

    // Adds a key that is not stored yet with a data byte from 1; returns its id, or -1
    // when there is no room.
    int64_t add(const uint8_t* key, uint64_t hash, uint8_t data);

    // Asks for the memory a lookup of the hash will read.
    void prefetch_slot(uint64_t hash) const
    {
        const Segment& s = seg_[segment_of(hash)];
        __builtin_prefetch(s.table.data() + home(hash, s.slots) * slot_len_);
    }
    void prefetch_id(uint32_t id) const { __builtin_prefetch(slot(id)); }

    const uint8_t* key(uint32_t id) const { return slot(id); }
    uint8_t data(uint32_t id) const { return slot(id)[key_len_]; }
    void set_data(uint32_t id, uint8_t data) { slot(id)[key_len_] = data; }

    // The segments may not grow beyond this many bytes in all, the old copy of one
    // during its growth included.
    void set_byte_limit(uint64_t bytes) { max_bytes_ = bytes; }

    uint64_t count() const { return count_; }
    int key_len() const { return key_len_; }

    // Bytes the store uses now, and at its largest (a growing segment's two copies
    // included).
    size_t bytes() const { return bytes_; }
    size_t peak_bytes() const { return peak_bytes_; }

private:
    struct Segment {
        PageBuffer table;   // slots, and KEY_SLACK bytes after the last
        uint64_t slots = 0;
        uint64_t room = 0;  // states it takes before it must grow
        uint64_t count = 0;
    };
    // The segment from the hash's low bits, the slot from its high bits, so that the two
    // do not depend on each other.
    int segment_of(uint64_t hash) const { return (int)(hash & (uint64_t)(segments_ - 1)); }
    static uint64_t home(uint64_t hash, uint64_t n)
    {
        return (uint64_t)(((unsigned __int128)hash * n) >> 64);
    }
    uint8_t* slot(uint32_t id) const
    {
        const Segment& s = seg_[id >> SEGMENT_SHIFT];
        return s.table.data() + (uint64_t)(id & ((1u << SEGMENT_SHIFT) - 1)) * slot_len_;
    }
    int64_t find_in(const Segment& s, const uint8_t* key, uint64_t hash) const;

    int key_len_;
    int slot_len_;
    int segments_;
    uint64_t max_states_;
    uint64_t max_bytes_ = UINT64_MAX;
    uint64_t count_ = 0;
    size_t bytes_ = 0, peak_bytes_ = 0;
    Segment seg_[SEGMENTS];
    PageBuffer old_;  // the grown segment's slots before, until finish_grow
    uint64_t old_slots_ = 0;
    int grown_ = -1;
};
