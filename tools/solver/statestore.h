// The solver's store of board states: packed keys and a byte of search data in the slots
// of open hash tables, split into segments that grow one at a time.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The low `bits` bits of a word set, from 0 to 64.
inline uint64_t bit_mask(int bits) { return bits >= 64 ? ~0ull : (1ull << bits) - 1; }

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

// A one to one scramble of the numbers below 2^bits (bits from 1 to 64): odd multipliers
// and shifts down by at least half the bits, each undone by its inverse.
class Scramble {
public:
    explicit Scramble(int bits = 64);
    uint64_t operator()(uint64_t x) const
    {
        x ^= x >> half_;
        x = (x * M1) & mask_;
        x ^= x >> half_;
        x = (x * M2) & mask_;
        return x ^ (x >> half_);
    }
    uint64_t undo(uint64_t x) const
    {
        x ^= x >> half_;
        x = (x * inverse2_) & mask_;
        x ^= x >> half_;
        x = (x * inverse1_) & mask_;
        return x ^ (x >> half_);
    }

private:
    static constexpr uint64_t M1 = 0x9e3779b97f4a7c15ull, M2 = 0xbf58476d1ce4e5b9ull;
    int half_;
    uint64_t mask_, inverse1_, inverse2_;
};

// Every state is a fixed-length key and one data byte (0 marks an empty slot, whose
// bytes are all 0: only taken slots are ever written), stored together in linearly
// probed slots: a lookup reads one place in memory. The table is split by hash into
// segments; a full segment grows alone, so growing never holds two copies of the whole
// table, and only that segment's ids change. An id is the segment in its top bits and
// the slot below.
//
// A key of a word or less that is a number of few bits is scrambled one to one, and its
// slot keeps only what the slot's place does not tell: the scrambled number's low bits
// pick the segment, its high bits the home slot, and the slot keeps the bits below those
// with how far it lies past its home. A key then takes some bytes fewer than its own.
class StateStore {
public:
    enum { SEGMENT_SHIFT = 26, SEGMENT_BITS = 5, SEGMENTS = 1 << SEGMENT_BITS };
    // Slots a kept key may lie past its home; one that would lie further makes its
    // segment grow first.
    enum { FAR_BITS = 10 };

    // key_len: bytes of a key, the same for every state of one level; at most
    // max_states states are stored. The segments start smaller when max_bytes is too
    // small for their usual start. segments: how many the keys are split into by their
    // hash, a power of two. Several stores may share them out (stores, from 1), this one
    // holding those that leave `index` over when divided by `stores`, at most SEGMENTS:
    // a key's store is then told by its hash (holder), and its slot need not keep the
    // bits that tell it. stagger, from 0 to 1: where this store's first sizes lie among
    // the others', so that the segments of all of them grow at different times.
    // key_bits: every key, read as a number, is below 2^key_bits; 0 when unknown. Keys
    // are kept in part when they are short enough; far_bits is for tests.
    StateStore(int key_len, uint64_t max_states, uint64_t max_bytes = UINT64_MAX,
               int segments = SEGMENTS, double stagger = 0, int key_bits = 0,
               int far_bits = FAR_BITS, int stores = 1, int index = 0);
    int segments() const { return segments_; }  // of this store

    // Which of the stores sharing the segments holds keys of this hash.
    int holder(uint64_t hash) const
    {
        const uint64_t split = hash & split_mask_;
        return (int)(split - (uint64_t)segment_of(hash) * (uint64_t)stores_);
    }

    // Whether keys are kept in part. A loop of lookups may ask once and tell the calls
    // below as KEPT (1 or 0), so that they do not ask again; by default they ask.
    bool kept_in_part() const { return partial_; }
    enum { ASK = -1 };

    // Where the key goes, for the calls below: only this store's own hash will do.
    template <int KEPT = ASK>
    uint64_t hash(const uint8_t* key) const
    {
        if (!in_part<KEPT>())
            return state_hash(key, key_len_);
        uint64_t w;
        memcpy(&w, key, 8);
        return scramble_(w & key_mask_);
    }

private:
    struct Segment;

public:
    // Where a key goes: its segment, and there the home slot and what a slot keeps of the
    // key (kept in part). Worked out once for a lookup, the add that may follow and the
    // prefetch before them, from the segment's size at the time: it holds until that
    // segment grows (an add can make it grow), and a call given one that no longer holds
    // works it out again.
    struct Spot {
        const Segment* segment;
        uint64_t home;
        uint64_t first;  // kept in part: what the home slot would keep of the key
        uint64_t slots;  // the segment's, when worked out
    };
    template <int KEPT = ASK>
    Spot spot(uint64_t hash) const
    {
        const Segment& s = seg_[segment_of(hash)];
        const uint64_t number = place_number<KEPT>(hash);
        return Spot{&s, home_of(number, s.slots), in_part<KEPT>() ? kept(s, number, 0) : 0, s.slots};
    }
    // Asks for the memory a lookup of the spot will read.
    void prefetch(const Spot& spot) const
    {
        const Segment& s = *spot.segment;
        __builtin_prefetch(s.table.data() + spot.home * (uint64_t)s.slot_len);
    }

    // The id of the state with this key, or -1.
    int64_t find(const uint8_t* key, uint64_t hash) const
    {
        const Spot at = spot(hash);
        const int g = segment_of(hash);
        const Walked w = walk(seg_[g], key, at.home, at.first);
        return w.data ? id_of(g, index_of(seg_[g], w.slot)) : -1;
    }

    // A lookup, and an add where it misses: the state's id and the data byte it had, or
    // 0 when it was not stored and has been added now with `data` (from 1). The id is -1
    // when it was neither: its segment must grow first (must_grow), or the store is full.
    struct Found {
        int64_t id;
        uint8_t data;
    };
    Found find_or_add(const uint8_t* key, const Spot& spot, uint8_t data)
    {
        Spot at = spot;
        const Walked w = look(key, &at);
        return found(key, at, w, data);
    }
    // The same in two steps, for lookups that mostly find the key and need no more than
    // its data byte: the walk for it (a spot that no longer holds is worked out again in
    // place), and from that what find_or_add gives.
    struct Walked {
        // The key's slot; where the key is not stored, the empty slot the walk ended at,
        // or null when it ended for the distance from home.
        const uint8_t* slot;
        uint8_t data;  // the slot's: 0 where the key is not stored
    };
    template <int KEPT = ASK>
    Walked look(const uint8_t* key, Spot* at) const
    {
        if (__builtin_expect(at->slots != at->segment->slots, 0))
            spot_again(key, at);  // the segment grew since
        const Segment& s = *at->segment;
        return in_part<KEPT>() ? walk_kept(s, at->home, at->first) : find_in(s, key, at->home);
    }
    Found found(const uint8_t* key, const Spot& at, Walked w, uint8_t data)
    {
        const int64_t i = w.slot ? (int64_t)index_of(*at.segment, w.slot) : NO_SLOT;
        if (w.data)
            return Found{id_of((int)(at.segment - seg_), (uint64_t)i), w.data};
        return Found{add_at(at, i, key, data), 0};
    }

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
    uint32_t moved_id(uint32_t old_id) const
    {
        if (!moved_mask_)
            return moved_id_found(old_id);
        uint64_t w;  // the new slot, kept in the old one's first bytes
        memcpy(&w, old_.table.data() + (old_id & SLOT_BITS) * (uint64_t)old_.slot_len, 8);
        return moved_segment_ | (uint32_t)(w & moved_mask_);
    }
    void finish_grow();

    // Adds a key that is not stored yet with a data byte from 1; returns its id, or -1
    // when there is no room (must_grow then tells whether growing makes some).
    int64_t add(const uint8_t* key, uint64_t hash, uint8_t data);

    void prefetch_id(uint32_t id) const { __builtin_prefetch(slot(id)); }

    // The key of a stored state, into out (KEY_SLACK bytes to spare, zeroed).
    void key(uint32_t id, uint8_t* out) const;
    uint8_t data(uint32_t id) const { return slot(id)[seg_[id >> SEGMENT_SHIFT].value_len]; }
    void set_data(uint32_t id, uint8_t data)
    {
        slot(id)[seg_[id >> SEGMENT_SHIFT].value_len] = data;
    }

    // The segments may not grow beyond this many bytes in all, the old copy of one
    // during its growth included.
    void set_byte_limit(uint64_t bytes) { max_bytes_ = bytes; }

    uint64_t count() const { return count_; }
    int key_len() const { return key_len_; }
    // Bytes a slot of the largest segment takes.
    int slot_bytes() const;

    // Bytes the store uses now, and at its largest (a growing segment's two copies
    // included).
    size_t bytes() const { return bytes_; }
    size_t peak_bytes() const { return peak_bytes_; }

private:
    // How a segment's slots are laid out for its number of slots: all that reading one
    // takes, so that a loop that writes slots can hold a copy of it.
    struct Layout {
        uint64_t slots = 0;
        int value_len = 0;  // bytes of a slot before its data byte
        int slot_len = 0;
        // Kept in part: the low bits of the place number a slot keeps, and the numbers
        // of one home: 2^place_bits = per_home * slots + extra.
        int low_bits = 0;
        int far_bits = 0;
        uint64_t value_mask = 0, low_mask = 0;  // a slot's value bytes, its low bits
        uint64_t far_mask = 0;                  // and its distance from home
        uint64_t per_home = 0, extra = 0;
        // extra / slots in 64 bits, rounded up, and 2^64 less 2^64 / slots rounded down:
        // home * extra / slots rounded up is the high word of home * fraction + round.
        uint64_t fraction = 0, round = 0;
        uint64_t walk = 0;        // slots a lookup may have to read: far_mask + 1 at most
    };
    struct alignas(64) Segment : Layout {
        PageBuffer table;   // slots, and KEY_SLACK bytes after the last
        uint64_t room = 0;  // states it takes before it must grow
        uint64_t count = 0;
    };
    template <int KEPT>
    bool in_part() const { return KEPT == ASK ? partial_ : KEPT != 0; }
    // Its segment among this store's: the split's number divided by the stores, by a
    // multiply with 2^32 / stores rounded up, exact for numbers below 2^32 / stores.
    int segment_of(uint64_t hash) const { return (int)(((hash & split_mask_) * per_store_) >> 32); }
    // The number that places a key within its segment: the hash bits above the segment's
    // when kept in part, the whole hash otherwise, below 2^place_bits_.
    template <int KEPT = ASK>
    uint64_t place_number(uint64_t hash) const
    {
        return in_part<KEPT>() ? hash >> segment_bits_ : hash;
    }
    // The home slot from the high bits, so that it does not depend on the segment: the
    // number times slots / 2^place_bits, as the high word of a product with the number
    // moved up to the top of the word.
    uint64_t home_of(uint64_t number, uint64_t slots) const
    {
        return (uint64_t)(((unsigned __int128)(number << place_shift_) * slots) >> 64);
    }
    int64_t id_of(int g, uint64_t i) const { return (int64_t)((uint64_t)g << SEGMENT_SHIFT | i); }
    // The index of a slot of s.
    static uint64_t index_of(const Segment& s, const uint8_t* slot)
    {
        return (uint64_t)(slot - s.table.data()) / (uint64_t)s.slot_len;
    }
    uint8_t* slot(uint32_t id) const
    {
        const Segment& s = seg_[id >> SEGMENT_SHIFT];
        return s.table.data() + (uint64_t)(id & ((1u << SEGMENT_SHIFT) - 1)) * (uint64_t)s.slot_len;
    }
    // A segment's slot layout for its number of slots.
    void shape(Layout* s, uint64_t slots) const;
    // What a slot keeps of a key kept in part, lying `far` slots past its home.
    static uint64_t kept(const Layout& s, uint64_t number, uint64_t far)
    {
        return (number & s.low_mask) << s.far_bits | far;
    }
    // The place number of the key kept in slot i of a table laid out so.
    static uint64_t number_at(const Layout& s, const uint8_t* table, uint64_t i);
    // The same from its home and the slot's value bytes.
    static uint64_t number_of(const Layout& s, uint64_t home, uint64_t value);
    // The slot of s that keeps the key of this home (and, kept in part, this value kept
    // at its home), with its data byte; when none does, data 0 and the empty slot the
    // walk for it ended at, or NO_SLOT when it ended for the distance from home.
    enum : int64_t { NO_SLOT = -1 };
    Walked walk(const Segment& s, const uint8_t* key, uint64_t home, uint64_t first) const
    {
        return partial_ ? walk_kept(s, home, first) : find_in(s, key, home);
    }
    Walked find_in(const Segment& s, const uint8_t* key, uint64_t home) const;  // whole keys
    int64_t find_number(const Segment& s, uint64_t number) const  // kept in part
    {
        const Walked w = walk_kept(s, home_of(number, s.slots), kept(s, number, 0));
        return w.data ? (int64_t)index_of(s, w.slot) : NO_SLOT;
    }
    Walked walk_kept(const Segment& s, uint64_t home, uint64_t first) const
    {
        // What the slot at each distance past the home must keep is one more than at the
        // last, as the distance fills the low bits: the kept value counts the slots
        // walked. Here the walk goes as far as it can before the table's end, so that a
        // step tests no wrap; walk_on does the rest.
        const uint8_t* const base = s.table.data();
        const uint64_t slots = s.slots, left = s.walk < slots - home ? s.walk : slots - home;
#ifdef __SSE2__
        if (s.slot_len == 4) {
            // Three bytes of value and the data byte: four slots at a time, up to the
            // first that is empty (all of it 0) or keeps what is wanted there. Which of
            // the two it is, its data byte tells.
            const __m128i value = _mm_set1_epi32(0xffffff), none = _mm_setzero_si128();
            __m128i wants = _mm_set1_epi32((int)first);
            wants = _mm_add_epi32(wants, _mm_setr_epi32(0, 1, 2, 3));
            const uint8_t* p = base + home * 4;
            for (uint64_t n = left / 4; n; n--, p += 16) {
                __m128i v = _mm_loadu_si128((const __m128i*)p);
                __m128i empty = _mm_cmpeq_epi32(v, none);
                __m128i hit = _mm_cmpeq_epi32(_mm_and_si128(v, value), wants);
                if (int stop = _mm_movemask_epi8(_mm_or_si128(empty, hit))) {
                    p += __builtin_ctz((unsigned)stop) & ~3;
                    return Walked{p, p[3]};
                }
                wants = _mm_add_epi32(wants, _mm_set1_epi32(4));
            }
            return walk_on(s, home, first, left & ~(uint64_t)3);
        }
#endif
        const uint64_t stride = (uint64_t)s.slot_len, mask = s.value_mask;
        const int vl = s.value_len;
        const uint8_t* p = base + home * stride;
        for (uint64_t k = 0; k < left; k++, p += stride) {
            uint64_t w;
            memcpy(&w, p, 8);  // a table has KEY_SLACK bytes past its last slot
            const uint8_t data = p[vl];
            if (!data || (w & mask) == first + k)
                return Walked{p, data};
        }
        return walk_on(s, home, first, left);
    }
    // The walk_kept from k slots past the home on, around the table's end.
    Walked walk_on(const Segment& s, uint64_t home, uint64_t first, uint64_t k) const;
    enum : uint32_t { SLOT_BITS = (1u << SEGMENT_SHIFT) - 1 };
    uint32_t moved_id_found(uint32_t old_id) const;  // moved_id by a lookup
    // Puts every key of the old slots into the fresh ones of s; where an old slot has room
    // for it, it then keeps the key's new slot instead, for moved_id. False, with the old
    // slots as they were, when a key would lie too far past its home.
    bool move_keys(Segment* old, Segment* s) const;
    // WIDTH: bytes of the old table's slots, keys kept in part, and TO of the new one's;
    // 1 for kept in part with any widths, 0 for whole keys.
    template <int WIDTH, int TO = WIDTH>
    bool move_keys_as(Segment* old, Segment* s) const;
    // Gives the old slots that keep their keys' new slots, those of the first `scanned`
    // from slot `start` on, their keys back from the new ones.
    void put_back(Segment* old, const Segment& s, uint64_t start, uint64_t scanned) const;
    // Adds a key that a walk from the spot did not find, to the empty slot i it ended at
    // (or NO_SLOT).
    int64_t add_at(const Spot& at, int64_t i, const uint8_t* key, uint8_t data);
    void spot_again(const uint8_t* key, Spot* at) const;
    // Bytes of an old slot that keep its key's new slot, or 0 when they do not fit: a key
    // kept in part leaves its data byte alone.
    int new_slot_bytes(const Layout& old, uint64_t new_slots) const
    {
        if (!partial_)
            return old.slot_len >= 4 ? 4 : 0;
        int n = old.value_len < 4 ? old.value_len : 4;
        return new_slots <= 1ull << (8 * n) ? n : 0;
    }
    // The new slot that old slot j keeps, in its first `keep` bytes (new_slot_bytes'); a
    // table has KEY_SLACK bytes past its last slot for the word read.
    static uint64_t new_slot_at(const Segment& old, uint64_t j, int keep)
    {
        return key_word(old.table.data() + j * (uint64_t)old.slot_len, keep);
    }

    Segment seg_[SEGMENTS];  // first, so that a segment lies at its index times its size
    int key_len_;
    int segments_;
    uint64_t split_mask_ = 0;  // the segments the keys are split into, less one
    uint64_t per_store_ = 1ull << 32;  // 2^32 / stores_, rounded up
    int stores_ = 1, index_ = 0;
    uint64_t max_states_;
    uint64_t max_bytes_ = UINT64_MAX;
    bool partial_ = false;  // keys kept in part
    uint64_t key_mask_ = 0;  // a key's bytes in its first word
    Scramble scramble_;
    int segment_bits_ = 0;  // log2 of the segments of the split, when kept in part
    int place_bits_ = 64;
    int place_shift_ = 0;  // 64 - place_bits_, or 0: moves a place number to the top
    int far_bits_ = 0;
    uint64_t far_mask_ = 0;  // the bits of how far a slot lies past its home
    uint64_t count_ = 0;
    size_t bytes_ = 0, peak_bytes_ = 0;
    Segment old_;  // the grown segment before, until finish_grow
    // The grown segment in an id's top bits, and the bytes of an old slot that keep its
    // key's new slot, as a mask: 0 when they do not fit and the key is looked up instead.
    uint32_t moved_segment_ = 0;
    uint64_t moved_mask_ = 0;
    int grown_ = -1;
};
