// The solver's store of board states: packed keys in a block arena, found by an open hash.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

// Every state is a fixed-length key (one byte per marble cell, then the crumbling walls'
// hits) followed by one 32-bit word of search data, so a stored state costs the key, four
// bytes and its share of the hash slots.
class StateStore {
public:
    enum : uint32_t { MAX_STATES = 1u << 27 };  // ids fit beside a hash tag in a slot

    // key_len: bytes of a key, the same for every state of one level.
    explicit StateStore(int key_len);

    // The id of the state with this key, or -1.
    int64_t find(const uint8_t* key) const;

    // Adds a key that is not stored yet; returns its id, or -1 when MAX_STATES are stored.
    int64_t add(const uint8_t* key, uint32_t data);

    const uint8_t* key(uint32_t id) const { return record(id); }
    uint32_t data(uint32_t id) const;
    void set_data(uint32_t id, uint32_t data);

    uint64_t count() const { return count_; }
    int key_len() const { return key_len_; }

    // Bytes the store holds now (arena blocks and hash slots, as allocated).
    size_t bytes() const;

private:
    enum { BLOCK_SHIFT = 12 };  // records per arena block: 1 << BLOCK_SHIFT

    uint8_t* record(uint32_t id) const
    {
        return blocks_[id >> BLOCK_SHIFT].get() +
               (size_t)(id & ((1u << BLOCK_SHIFT) - 1)) * (size_t)record_;
    }
    void grow();

    int key_len_;                 // bytes of a key
    int record_;                  // bytes of a stored state: key and data word
    uint64_t count_ = 0;          // states stored
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;  // records, by id
    std::vector<uint32_t> slots_; // id + 1 in the low bits, hash tag above; 0 empty
    uint64_t mask_ = 0;           // slots - 1
};
