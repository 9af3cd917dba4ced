// The solver's store of board states: packed keys in a block arena, found by an open hash.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A zeroed block of memory from the system, in huge pages where it is large enough: the
// store's lookups land anywhere in it, and small pages would miss the TLB on most.
class PageBuffer {
public:
    PageBuffer() = default;
    explicit PageBuffer(size_t bytes);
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

// Every state is a fixed-length key (one byte per marble cell, then the crumbling walls'
// hits) followed by one 32-bit word of search data, so a stored state costs the key, four
// bytes and its share of the hash slots.
class StateStore {
public:
    enum : uint32_t { MAX_STATES = 1u << 27 };  // ids fit beside a hash tag in a slot

    // key_len: bytes of a key, the same for every state of one level; room for at most
    // max_states states is reserved (address space only, until they come).
    StateStore(int key_len, uint64_t max_states);

    // The key's hash, for the calls below that take one.
    uint64_t hash(const uint8_t* key) const;

    // The id of the state with this key, or -1.
    int64_t find(const uint8_t* key) const { return find(key, hash(key)); }
    int64_t find(const uint8_t* key, uint64_t hash) const;

    // Adds a key that is not stored yet; returns its id, or -1 when the reserved room or
    // MAX_STATES is used up.
    int64_t add(const uint8_t* key, uint32_t data) { return add(key, hash(key), data); }
    int64_t add(const uint8_t* key, uint64_t hash, uint32_t data);

    // Asks for the memory a lookup of the hash will read: its first slot, then (once that
    // has arrived) the record the slot names. A search looks up many keys at once, and
    // waiting for them one after the other is most of its time.
    void prefetch_slot(uint64_t hash) const { __builtin_prefetch(&slot(hash & mask_)); }
    void prefetch_record(uint64_t hash) const;

    const uint8_t* key(uint32_t id) const { return record(id); }
    uint32_t data(uint32_t id) const;
    void set_data(uint32_t id, uint32_t data);

    uint64_t count() const { return count_; }
    int key_len() const { return key_len_; }

    // Bytes the store uses now: the records stored and the hash slots.
    size_t bytes() const;

private:
    uint8_t* record(uint32_t id) const { return arena_.data() + (size_t)id * (size_t)record_; }
    uint32_t& slot(uint64_t i) const { return reinterpret_cast<uint32_t*>(slots_.data())[i]; }
    bool grow_slots();

    int key_len_;          // bytes of a key
    int record_;           // bytes of a stored state: key and data word
    uint64_t count_ = 0;   // states stored
    uint64_t room_ = 0;    // states the arena has room for
    PageBuffer arena_;     // records, by id, and KEY_SLACK bytes after the last
    PageBuffer slots_;     // uint32: id + 1 in the low bits, hash tag above; 0 empty
    uint64_t mask_ = 0;    // slots - 1
};
