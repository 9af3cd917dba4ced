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
// hits) and a word of search data (three or four bytes), stored together in the slots of one open
// hash: a lookup reads one place in memory, and a stored state costs its key, four bytes
// and the share of empty slots. A state's id is its slot, which changes when the table
// grows; make_room says when, and moved_id tells the new ids until finish_grow.
class StateStore {
public:
    // key_len: bytes of a key, the same for every state of one level; data_len: bytes of
    // a data word, 3 or 4, whose value must not be all ones; at most max_states states are
    // stored.
    StateStore(int key_len, int data_len, uint64_t max_states);

    // The key's hash, for the calls below that take one.
    uint64_t hash(const uint8_t* key) const;

    // The id of the state with this key, or -1.
    int64_t find(const uint8_t* key) const { return find(key, hash(key)); }
    int64_t find(const uint8_t* key, uint64_t hash) const;

    // Makes room for n more states. ROOM_OK: nothing moved; ROOM_GREW: the table grew, so
    // every id changed (moved_id gives the new one for an old one until finish_grow);
    // ROOM_FULL: max_states, or memory, is used up (adds may then fail).
    enum { ROOM_OK = 0, ROOM_GREW = 1, ROOM_FULL = 2 };
    int make_room(uint64_t n);
    uint32_t moved_id(uint32_t old_id) const;
    void moved_ids(uint32_t* ids, size_t n) const;  // the same for many, faster
    void finish_grow();

    // Adds a key that is not stored yet with a data word not all ones; returns its id,
    // or -1 when there is no room (make_room was not asked, or said ROOM_FULL).
    int64_t add(const uint8_t* key, uint32_t data) { return add(key, hash(key), data); }
    int64_t add(const uint8_t* key, uint64_t hash, uint32_t data);

    // Asks for the memory a lookup of the hash will read. A search looks up many keys at
    // once, and waiting for them one after the other is most of its time.
    void prefetch_slot(uint64_t hash) const { __builtin_prefetch(slot(home(hash, slots_))); }
    void prefetch_id(uint32_t id) const { __builtin_prefetch(slot(id)); }

    const uint8_t* key(uint32_t id) const { return slot(id); }
    uint32_t data(uint32_t id) const
    {
        uint32_t w;
        __builtin_memcpy(&w, slot(id) + key_len_, 4);  // the slack covers a short word
        return ~w & data_mask_;
    }
    void set_data(uint32_t id, uint32_t data)
    {
        uint32_t w = ~data & data_mask_;
        __builtin_memcpy(slot(id) + key_len_, &w, (size_t)data_len_);
    }

    // The table may not grow beyond this many bytes, its old copy during growth
    // included.
    void set_byte_limit(uint64_t bytes) { max_bytes_ = bytes; }

    uint64_t count() const { return count_; }
    int key_len() const { return key_len_; }

    // Bytes the store uses now: its table.
    size_t bytes() const { return table_.size(); }

private:
    // A hash's first slot among n: its high bits scaled, so n need not be a power of two.
    static uint64_t home(uint64_t hash, uint64_t n)
    {
        return (uint64_t)(((unsigned __int128)hash * n) >> 64);
    }
    uint8_t* slot(uint64_t i) const { return table_.data() + i * (uint64_t)slot_len_; }
    bool make_table(PageBuffer* buffer, uint64_t slots) const;
    // A slot's word holds its data inverted, so that the system's zeroed pages are empty.
    bool used(const uint8_t* s) const
    {
        uint32_t w;
        __builtin_memcpy(&w, s + key_len_, 4);
        return (w & data_mask_) != 0;
    }

    int key_len_;           // bytes of a key
    int data_len_;          // bytes of a data word
    uint32_t data_mask_;    // its bits
    int slot_len_;          // bytes of a slot: key and data word
    uint64_t max_states_;
    uint64_t max_bytes_ = UINT64_MAX;
    uint64_t count_ = 0;    // states stored
    uint64_t slots_ = 0;    // slots in the table
    uint64_t room_ = 0;     // states the table takes before it must grow
    PageBuffer table_;      // slots, and KEY_SLACK bytes after the last
    PageBuffer old_;        // the table before the last growth, until finish_grow
};
