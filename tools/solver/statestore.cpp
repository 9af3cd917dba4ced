// The state store: keys and data bytes side by side in linearly probed segments.
#include "statestore.h"

#include <string.h>
#include <sys/mman.h>

#include <algorithm>
#include <type_traits>
#include <utility>

static inline bool same_key(const uint8_t* a, const uint8_t* b, int len)
{
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t x, y;
        memcpy(&x, a + i, 8);
        memcpy(&y, b + i, 8);
        if (x != y)
            return false;
    }
    return i == len || key_word(a + i, len - i) == key_word(b + i, len - i);
}

// n bytes from src to dst, a few overlapping words in place of a call: a slot's neighbours
// are not to be written.
static inline void copy_bytes(uint8_t* dst, const uint8_t* src, int n)
{
    if (n >= 8) {
        int i = 0;
        for (; i + 8 < n; i += 8)
            memcpy(dst + i, src + i, 8);
        memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        memcpy(dst, src, 4);
        memcpy(dst + n - 4, src + n - 4, 4);
    } else if (n >= 2) {
        memcpy(dst, src, 2);
        memcpy(dst + n - 2, src + n - 2, 2);
    } else if (n == 1) {
        dst[0] = src[0];
    }
}

enum : size_t { HUGE_PAGE = 2u << 20, SMALL_PAGE = 4096 };

PageBuffer::PageBuffer(size_t bytes, bool populate)
{
    if (bytes == 0)
        return;
    // Rounded to small pages only: the store's segments are a few huge pages each, and
    // rounding each up to a whole huge page would leave a large share of the store empty.
    // A large buffer starts on a huge page's edge, so that all of it but the tail gets
    // huge pages; small buffers keep small pages, as a huge page is zeroed whole when
    // first touched. Address space only: pages are given when first touched.
    size_t size = (bytes + SMALL_PAGE - 1) / SMALL_PAGE * SMALL_PAGE;
    size_t align = bytes >= HUGE_PAGE ? (size_t)HUGE_PAGE : 0;
    void* p = mmap(nullptr, size + align, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return;
    uint8_t* base = static_cast<uint8_t*>(p);
    if (align) {
        size_t head = (size_t)(-(uintptr_t)base & (HUGE_PAGE - 1));
        if (head)
            munmap(base, head);
        if (align - head)
            munmap(base + head + size, align - head);
        base += head;
        madvise(base, size, MADV_HUGEPAGE);
    }
    // Cheaper than a fault per page; older kernels refuse it and fault as before.
#ifdef MADV_POPULATE_WRITE
    if (populate)
        madvise(base, size, MADV_POPULATE_WRITE);
#else
    (void)populate;
#endif
    data_ = base;
    size_ = size;
}

PageBuffer::~PageBuffer()
{
    if (data_)
        munmap(data_, size_);
}

void PageBuffer::swap(PageBuffer& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
}

Scramble::Scramble(int bits)
{
    bits = bits < 1 ? 1 : bits > 64 ? 64 : bits;
    half_ = (bits + 1) / 2;  // twice this is all of the bits: each shift undoes itself
    mask_ = bits >= 64 ? ~0ull : (1ull << bits) - 1;
    // An odd number's inverse modulo 2^64 by Newton's steps, each doubling the good bits.
    auto inverse = [](uint64_t m) {
        uint64_t x = m;
        for (int i = 0; i < 6; i++)
            x *= 2 - m * x;
        return x;
    };
    inverse1_ = inverse(M1);
    inverse2_ = inverse(M2);
}

// Grow at 59/64 full, by 15/64: with the keys in the slots a longer probe stays in one or
// two cache lines, and the empty share is what a stored state pays most for. Between
// growths the load falls from 59/64 to 3/4, a mean of 0.83: the store is no larger than
// growing at seven eighths by an eighth, but every key is moved half as often, which saves
// more than the longer walks at the higher load cost. The segments start at sizes a
// little apart, so that they fill and grow at different times and the table's load stays
// near its mean instead of swinging.
enum { FIRST_SLOTS = 1 << 10, GROW_TRIES = 4 };
static uint64_t room_of(uint64_t slots) { return slots * 59 / 64; }
static uint64_t grown_slots(uint64_t slots)
{
    return slots + std::max<uint64_t>(slots * 15 / 64, 8);
}

// How far slot i lies past slot home, around the end of a table of this many slots.
static inline uint64_t past(uint64_t i, uint64_t home, uint64_t slots)
{
    return i >= home ? i - home : i + slots - home;
}

static int log2_floor(uint64_t n)
{
    int b = 0;
    while (n >>= 1)
        b++;
    return b;
}

StateStore::StateStore(int key_len, uint64_t max_states, uint64_t max_bytes, int segments,
                       double stagger, int key_bits, int far_bits, int stores, int index)
    : key_len_(key_len),
      max_states_(max_states),
      max_bytes_(max_bytes)
{
    // The split: a power of two, the largest up to `segments`, with a segment for each
    // store at the least and no more than SEGMENTS for any.
    stores_ = std::max(1, std::min(stores, 1 << 12));
    index_ = std::max(0, std::min(index, stores_ - 1));
    int split = 1;
    while (split * 2 <= segments)
        split *= 2;
    while (split < stores_)
        split *= 2;
    while (split > stores_ * SEGMENTS)
        split /= 2;
    split_mask_ = (uint64_t)split - 1;
    per_store_ = ((1ull << 32) + (uint64_t)stores_ - 1) / (uint64_t)stores_;
    segments_ = (split - index_ + stores_ - 1) / stores_;
    // Kept in part when even the smallest segment's slot keeps a word or less.
    int seg_bits = log2_floor((uint64_t)split);
    far_bits = std::max(1, std::min(far_bits, 16));
    partial_ = key_len <= 8 && key_bits > 0 && key_bits <= 8 * key_len &&
               key_bits - seg_bits - 3 + far_bits <= 64;
    key_mask_ = bit_mask(8 * std::min(key_len, 8));
    if (partial_) {
        scramble_ = Scramble(key_bits);
        segment_bits_ = seg_bits;
        place_bits_ = std::max(0, key_bits - seg_bits);
        place_shift_ = place_bits_ > 0 ? 64 - place_bits_ : 0;  // with 0 bits the number is 0
        far_bits_ = far_bits;
        far_mask_ = bit_mask(far_bits);
    }
    stagger = std::min(std::max(stagger, 0.0), 1.0);
    // Each segment's share of the bytes, in slots (a few at the least). Fewer segments
    // start larger, so that the store does.
    Segment probe;
    shape(&probe, FIRST_SLOTS);
    uint64_t share = max_bytes / (uint64_t)segments_;
    share = share > KEY_SLACK ? (share - KEY_SLACK) / (uint64_t)probe.slot_len : 0;
    uint64_t first = (uint64_t)FIRST_SLOTS * SEGMENTS / (uint64_t)segments_;
    for (int i = 0; i < segments_; i++) {
        Segment& s = seg_[i];
        uint64_t slots = first + (uint64_t)(((double)i + stagger) * (double)first / 4 / segments_);
        slots = std::max<uint64_t>(8, std::min(slots, share));
        shape(&s, slots);
        PageBuffer b(slots * (uint64_t)s.slot_len + KEY_SLACK);
        if (!b.data()) {
            s = Segment();
            continue;
        }
        s.table.swap(b);
        s.room = room_of(slots);
        bytes_ += s.table.size();
    }
    peak_bytes_ = bytes_;
}

void StateStore::shape(Layout* s, uint64_t slots) const
{
    s->slots = slots;
    if (!partial_) {
        s->value_len = key_len_;
        s->slot_len = key_len_ + 1;
        return;
    }
    int lg = log2_floor(slots);
    s->low_bits = place_bits_ > lg ? place_bits_ - lg : 0;
    s->value_len = std::max(1, (s->low_bits + far_bits_ + 7) / 8);
    s->slot_len = s->value_len + 1;
    s->value_mask = bit_mask(8 * s->value_len);
    s->low_mask = bit_mask(s->low_bits);
    unsigned __int128 all = (unsigned __int128)1 << place_bits_;
    s->per_home = (uint64_t)(all / slots);
    s->extra = (uint64_t)(all % slots);
    s->fraction = (uint64_t)((((unsigned __int128)s->extra << 64) + slots - 1) / slots);
    s->round = 0 - (uint64_t)(((unsigned __int128)1 << 64) / slots);
    s->far_bits = far_bits_;
    s->far_mask = far_mask_;
    s->walk = std::min(far_mask_ + 1, slots);
}

int StateStore::slot_bytes() const
{
    const Segment* big = &seg_[0];
    for (int i = 1; i < segments_; i++)
        if (seg_[i].slots > big->slots)
            big = &seg_[i];
    return big->slot_len;
}

inline uint64_t StateStore::number_at(const Layout& s, const uint8_t* table, uint64_t i)
{
    const uint8_t* p = table + i * (uint64_t)s.slot_len;
    uint64_t v;
    memcpy(&v, p, 8);  // a table has KEY_SLACK bytes past its last slot
    v &= s.value_mask;
    uint64_t far = v & s.far_mask;
    return number_of(s, i >= far ? i - far : i + s.slots - far, v);
}

inline uint64_t StateStore::number_of(const Layout& s, uint64_t home, uint64_t v)
{
    // The first number whose home this is, home * 2^place_bits / slots rounded up; the
    // slot's low bits tell which of the next. That is home * per_home, plus home * extra /
    // slots rounded up: home * fraction / 2^64 lies above home * extra / slots by less
    // than home / 2^64, far below 1 / slots (segments have at most 2^26 slots), so that
    // with round added its whole part is one more exactly where home * extra / slots has
    // a fraction.
    const uint64_t first =
        home * s.per_home + (uint64_t)(((unsigned __int128)home * s.fraction + s.round) >> 64);
    const uint64_t low = v >> s.far_bits;
    return first + ((low - first) & s.low_mask);
}

StateStore::Walked StateStore::find_in(const Segment& s, const uint8_t* key, uint64_t home) const
{
    if (!s.slots)
        return Walked{nullptr, 0};
    const uint8_t* base = s.table.data();
    uint64_t i = home;
    const int len = key_len_;
    const uint64_t stride = (uint64_t)s.slot_len;
    if (len < 8) {
        // The key and its data byte in one word.
        const uint64_t want = key_word(key, len), mask = (1ull << (8 * len)) - 1;
        for (;; i = i + 1 == s.slots ? 0 : i + 1) {
            const uint8_t* p = base + i * stride;
            uint64_t w;
            memcpy(&w, p, 8);
            const uint8_t data = (uint8_t)(w >> (8 * len));
            if (!data || (w & mask) == want)
                return Walked{p, data};
        }
    }
    uint64_t first;
    memcpy(&first, key, 8);
    for (;; i = i + 1 == s.slots ? 0 : i + 1) {
        const uint8_t* p = base + i * stride;
        if (!p[len])
            return Walked{p, 0};
        uint64_t w;
        memcpy(&w, p, 8);
        if (w == first && same_key(p + 8, key + 8, len - 8))
            return Walked{p, p[len]};
    }
}

StateStore::Walked StateStore::walk_on(const Segment& s, uint64_t home, uint64_t first,
                                       uint64_t k) const
{
    const uint8_t* const base = s.table.data();
    const uint64_t stride = (uint64_t)s.slot_len, mask = s.value_mask, slots = s.slots;
    const int vl = s.value_len;
    uint64_t i = home + k < slots ? home + k : home + k - slots;
    for (; k < s.walk; k++, i = i + 1 == slots ? 0 : i + 1) {
        const uint8_t* p = base + i * stride;
        uint64_t w;
        memcpy(&w, p, 8);  // a table has KEY_SLACK bytes past its last slot
        const uint8_t data = p[vl];
        if (!data || (w & mask) == first + k)
            return Walked{p, data};
    }
    return Walked{nullptr, 0};  // never placed so far past its home
}

// The first n bytes of v, from 1 to 8, into p, and no byte past them: in one or two
// stores, so that reading the next slot right after does not wait on a store that only
// partly covers it.
static inline void put_bytes(uint8_t* p, uint64_t v, int n)
{
    if (n >= 8) {
        memcpy(p, &v, 8);
    } else if (n >= 4) {
        uint32_t low = (uint32_t)v, high = (uint32_t)(v >> (8 * (n - 4)));
        memcpy(p, &low, 4);
        memcpy(p + n - 4, &high, 4);
    } else if (n >= 2) {
        uint16_t low = (uint16_t)v, high = (uint16_t)(v >> (8 * (n - 2)));
        memcpy(p, &low, 2);
        memcpy(p + n - 2, &high, 2);
    } else {
        p[0] = (uint8_t)v;
    }
}

// What a slot holds: its value's bytes, then the data byte.
static inline void put_slot(uint8_t* p, uint64_t value, int value_len, uint8_t data)
{
    if (value_len < 8) {
        put_bytes(p, value | (uint64_t)data << (8 * value_len), value_len + 1);
    } else {
        memcpy(p, &value, 8);
        p[8] = data;
    }
}

int64_t StateStore::add(const uint8_t* key, uint64_t h, uint8_t data)
{
    const Spot at = spot(h);
    const int g = segment_of(h);
    const Segment& s = seg_[g];
    if (s.count >= s.room || count_ >= max_states_ || !data)
        return -1;
    // The first empty slot from the home on: the key is not stored.
    const uint8_t* d = s.table.data() + at.home * (uint64_t)s.slot_len + (uint64_t)s.value_len;
    uint64_t i = at.home;
    while (*d) {
        d += s.slot_len;
        if (++i == s.slots) {
            i = 0;
            d = s.table.data() + s.value_len;
        }
    }
    return add_at(at, (int64_t)i, key, data);
}

void StateStore::spot_again(const uint8_t* key, Spot* at) const
{
    *at = spot(hash(key));
}

int64_t StateStore::add_at(const Spot& at, int64_t walked, const uint8_t* key, uint8_t data)
{
    const int g = (int)(at.segment - seg_);
    Segment& s = seg_[g];
    if (s.count >= s.room || count_ >= max_states_ || !data)
        return -1;
    const uint64_t i = (uint64_t)walked, far = past(i, at.home, s.slots);
    if (walked == NO_SLOT || (partial_ && far > far_mask_)) {
        s.room = s.count;  // too crowded here: the segment grows first
        return -1;
    }
    uint8_t* p = s.table.data() + i * (uint64_t)s.slot_len;
    if (partial_) {
        put_slot(p, at.first | far, s.value_len, data);
    } else {
        copy_bytes(p, key, key_len_);
        p[key_len_] = data;
    }
    s.count++;
    count_++;
    return id_of(g, i);
}

void StateStore::key(uint32_t id, uint8_t* out) const
{
    const Segment& s = seg_[id >> SEGMENT_SHIFT];
    uint64_t i = id & ((1u << SEGMENT_SHIFT) - 1);
    if (!partial_) {
        memcpy(out, s.table.data() + i * (uint64_t)s.slot_len, (size_t)key_len_);
        memset(out + key_len_, 0, KEY_SLACK);
        return;
    }
    uint64_t number = number_at(s, s.table.data(), i);
    const uint64_t split = (uint64_t)(id >> SEGMENT_SHIFT) * (uint64_t)stores_ + (uint64_t)index_;
    uint64_t k = scramble_.undo(number << segment_bits_ | split);
    // The bytes past the key are 0, as the key is below 2^(8 key_len): a word of zeros
    // right after it clears the rest of the slack.
    const uint64_t none = 0;
    memcpy(out, &k, 8);
    memcpy(out + key_len_, &none, 8);
}

bool StateStore::move_keys(Segment* old, Segment* s) const
{
    if (!partial_)
        return move_keys_as<0>(old, s);
    // Slots of one width before and after, as in all growths but the few that take the
    // kept bits below a byte's edge, and old slots with room for the new slot's number:
    // the loop for that width has its loads, stores and shifts fixed, FAR_BITS among them
    // (so that slots keep three bytes at least). It also takes a number's new home from
    // one product, for slots below 2^place_bits, as they all but always are.
    // The growth that takes the kept bits below a byte's edge has a loop of its own too, a
    // byte narrower after: each segment makes it once, and late in the search, when it
    // holds most of its keys.
    if (new_slot_bytes(*old, s->slots) && far_bits_ == FAR_BITS &&
        (!place_shift_ || s->slots >> (64 - place_shift_) == 0)) {
        if (old->slot_len == s->slot_len) {
            switch (s->slot_len) {
            case 3: return move_keys_as<3>(old, s);
            case 4: return move_keys_as<4>(old, s);
            case 5: return move_keys_as<5>(old, s);
            case 6: return move_keys_as<6>(old, s);
            case 7: return move_keys_as<7>(old, s);
            case 8: return move_keys_as<8>(old, s);
            case 9: return move_keys_as<9>(old, s);
            default: break;
            }
        } else if (old->slot_len == s->slot_len + 1) {
            switch (old->slot_len) {
            case 4: return move_keys_as<4, 3>(old, s);
            case 5: return move_keys_as<5, 4>(old, s);
            case 6: return move_keys_as<6, 5>(old, s);
            case 7: return move_keys_as<7, 6>(old, s);
            case 8: return move_keys_as<8, 7>(old, s);
            case 9: return move_keys_as<9, 8>(old, s);
            default: break;
            }
        }
    }
    return move_keys_as<1>(old, s);
}

template <int WIDTH, int TO>
bool StateStore::move_keys_as(Segment* old, Segment* s) const
{
    // One pass over the old slots from an empty one on. Kept in part, each key's home is
    // its slot less the distance it keeps, and its place number follows from the home and
    // the low bits it keeps: no key is hashed again.
    //
    // Homes keep the order of place numbers, and a run of taken slots from an empty one
    // on holds only keys whose homes lie in it: read from an empty slot on, the keys come
    // in the order of their homes from one run to the next, and out of that order only
    // within a run. They are placed on a count that goes on past the table's end instead
    // of wrapping: a key's new home there is its new home slot, plus the table's slots
    // when its old home lies past the wrap of the old table. Every place taken lies
    // below `fill`, and which of the 63 just below it are taken is kept in a word: a key
    // goes on its home at or past fill, or on the first place free from its home on in
    // the word (fill, at the latest), and the table itself is read only for a key whose
    // home lies further back. Places from `limit` on wrap to slots that the first keys
    // placed may have taken, and are read in the table too.
    constexpr bool partial = WIDTH != 0;
    constexpr bool fixed = WIDTH >= 2;  // slots of WIDTH bytes before, TO after
    constexpr bool same = WIDTH == TO;
    const Layout was = *old, now = *s;  // copied: the slots written might be any bytes
    const int key_len = key_len_;
    const uint64_t stride = (uint64_t)(fixed ? WIDTH : was.slot_len);
    const uint64_t to_stride = (uint64_t)(fixed ? TO : now.slot_len);
    const int dv = fixed ? WIDTH - 1 : was.value_len, tv = fixed ? TO - 1 : now.value_len;
    const uint64_t value_mask = fixed ? bit_mask(8 * (WIDTH - 1)) : was.value_mask;
    const uint64_t old_slots = was.slots, slots = now.slots;
    uint8_t* const from = old->table.data();
    uint8_t* const to = s->table.data();
    const int keep = fixed ? std::min(WIDTH - 1, 4) : new_slot_bytes(was, slots);
    // A place number's new home is the high word of its product with this (kept in part,
    // a fixed width is only taken where it fits a word), or with slots once moved up.
    const int place_shift = fixed ? 0 : place_shift_;
    const uint64_t scale = fixed ? slots << place_shift_ : slots;
    // What a key kept in part keeps, and the numbers of one home, in the old slots.
    const int far_bits = fixed ? (int)FAR_BITS : was.far_bits;
    const uint64_t far_mask = bit_mask(far_bits);
    const uint64_t low_mask = was.low_mask;
    // The bits of an old slot that a new one keeps as they are: its low bits (the new
    // ones are as many or fewer), and with one fixed width before and after its data byte.
    const uint64_t kept_mask =
        now.low_mask << far_bits | (fixed && same && WIDTH <= 8 ? ~value_mask : 0);
    const uint64_t per_home = was.per_home, fraction = was.fraction, round = was.round;
    uint64_t start = 0;
    while (from[start * stride + (uint64_t)dv])
        start++;  // never full: it grows before
    // No key's home is the empty slot: every key's new home lies from start's on.
    uint64_t fill = (uint64_t)((unsigned __int128)start * slots / old_slots);
    const uint64_t limit = fill + slots;
    uint64_t free = ~0ull;  // bit k: place fill - 63 + k is free; bit 63 (fill) is set
    // Place x, from fill - 63 on, is taken: fill moves on past it and the word with it,
    // the places it passes being free.
    auto take = [&](uint64_t x) __attribute__((always_inline)) {
        const uint64_t next = x + 1 > fill ? x + 1 : fill, shift = next - fill;
        free = (uint64_t)((int64_t)free >> (shift < 63 ? shift : 63)) & ~(1ull << (x + 63 - next));
        fill = next;
    };
    // The first free place from x on, read in the table. The places from `run` to
    // `run_end` are known to be taken, from the last such read.
    uint64_t run = 0, run_end = 0;
    // The slot of a place: places lie below 3 * slots.
    auto slot_of = [&](uint64_t x) {
        x = x >= slots ? x - slots : x;
        return x >= slots ? x - slots : x;
    };
    // By value but for the run, so that the loop below keeps the table and its sizes in
    // registers across the calls (named copies: of fixed widths, some are constants).
    auto probe = [&run, &run_end, to, to_stride = to_stride, tv = tv,
                  slots](uint64_t x) __attribute__((noinline)) {
        const uint64_t from_x = x;
        if (x >= run && x < run_end)
            x = run_end;
        uint64_t i = x % slots;
        while (to[i * to_stride + (uint64_t)tv]) {
            x++;
            i = i + 1 == slots ? 0 : i + 1;
        }
        run = from_x >= run && from_x < run_end ? run : from_x;
        run_end = x + 1;  // x is about to be taken
        return x;
    };
    // The keys of old slots first to end (before the wrap, or after it: `wrapped`,
    // where a key's home may lie on either side of the wrap). False when one would lie
    // too far past its new home, with the old slots read so far put back.
    auto move = [&](uint64_t first, uint64_t end, auto wrapped) __attribute__((always_inline)) {
        constexpr bool after = decltype(wrapped)::value;
        // Before the wrap, places below slots are slots themselves; after it, places from
        // slots to limit lie so far on. Others, few, are read in the table.
        const uint64_t base = after ? slots : 0, span = after ? limit - slots : slots;
        uint8_t* p = from + first * stride;
        for (uint64_t j = first; j < end; j++, p += stride) {
            uint64_t w;
            memcpy(&w, p, 8);  // a table has KEY_SLACK bytes past its last slot
            const uint8_t data = fixed && WIDTH <= 8 ? (uint8_t)(w >> (8 * dv)) : p[dv];
            if (!data)
                continue;
            uint64_t number, at;
            if constexpr (partial) {
                // The low bits read past the value bytes are cut by low_mask.
                const uint64_t far = w & far_mask;
                uint64_t home = j - far;
                bool later = after;
                if constexpr (after) {
                    later = j >= far;  // the home too lies past the old table's end
                    home = later ? home : home + old_slots;
                }
                // As number_of.
                const uint64_t lowest =
                    home * per_home + (uint64_t)(((unsigned __int128)home * fraction + round) >> 64);
                number = lowest + (((w >> far_bits) - lowest) & low_mask);
                at = (uint64_t)(((unsigned __int128)(number << place_shift) * scale) >> 64);
                if (after && later)
                    at += slots;
            } else {
                number = state_hash(p, key_len);
                at = home_of(number, slots);
                if (after && home_of(number, old_slots) <= j)
                    at += slots;
            }
            // The first free place from the home on: the word tells it (fill at the
            // latest) unless the home lies further back, and a home past fill is the
            // place itself: the word's answer then, from a bit the shift takes modulo 64,
            // is fill at most, below the home (compared with signs: it may lie below 0).
            uint64_t place, i;
            if (__builtin_expect(at + 63 >= fill, 1)) {
                const uint64_t bit = (at + 63 - fill) & 63;
                place = fill - 63 + (uint64_t)__builtin_ctzll(free & ~0ull << bit);
                place = (int64_t)place > (int64_t)at ? place : at;
                i = place - base;
                if (__builtin_expect(i >= span, 0)) {
                    if (place >= limit)
                        place = probe(place);
                    i = slot_of(place);
                }
                take(place);
            } else {
                place = probe(at);
                i = slot_of(place);
                if (place + 63 >= fill)
                    take(place);  // else below the word: only the table tells it taken
            }
            uint8_t* q = to + i * to_stride;
            if constexpr (partial) {
                const uint64_t far = place - at;
                if (__builtin_expect(far > far_mask, 0)) {
                    put_back(old, *s, start + 1, (j - first) + (after ? old_slots - start - 1 : 0));
                    return false;
                }
                // The new slot keeps fewer low bits, or as many: those the old one kept.
                if constexpr (fixed && same && WIDTH <= 8)
                    put_bytes(q, (w & kept_mask) | far, WIDTH);  // and the data byte
                else
                    put_slot(q, (w & kept_mask) | far, tv, data);
            } else {
                copy_bytes(q, p, now.slot_len);
            }
            // The old slot keeps the new one, in place of its value's first bytes.
            if constexpr (WIDTH == 4)
                put_bytes(p, i | (w & ~value_mask), 4);  // and its data byte again
            else if (fixed || keep)
                put_bytes(p, i, keep);
        }
        return true;
    };
    return move(start + 1, old_slots, std::false_type()) && move(0, start, std::true_type());
}

void StateStore::put_back(Segment* old, const Segment& s, uint64_t first, uint64_t scanned) const
{
    const int keep = new_slot_bytes(*old, s.slots);
    if (!keep)
        return;  // the old slots were left alone
    for (uint64_t b = 0; b < scanned; b++) {
        uint64_t j = (first + b) % old->slots;
        uint8_t* q = old->table.data() + j * (uint64_t)old->slot_len;
        if (!q[old->value_len])
            continue;
        uint64_t number = number_at(s, s.table.data(), new_slot_at(*old, j, keep));
        uint64_t far = past(j, home_of(number, old->slots), old->slots);
        put_slot(q, kept(*old, number, far), old->value_len, q[old->value_len]);
    }
}

bool StateStore::grow(uint64_t h)
{
    int g = segment_of(h);
    Segment& s = seg_[g];
    if (count_ >= max_states_ || !s.slots)
        return false;
    // By the usual step, and by enough to make room however small the segment; to twice
    // as many again while some key would lie too far past its home.
    uint64_t slots = s.slots;
    for (int tries = 0; tries < GROW_TRIES; tries++) {
        slots = tries == 0 ? grown_slots(slots) : slots * 2;
        if (slots > (1ull << SEGMENT_SHIFT))
            return false;
        Segment fresh;
        shape(&fresh, slots);
        size_t fresh_bytes = slots * (uint64_t)fresh.slot_len + KEY_SLACK;
        if (bytes_ + fresh_bytes > max_bytes_)
            return false;
        PageBuffer b(fresh_bytes, true);
        if (!b.data())
            return false;
        fresh.table.swap(b);
        peak_bytes_ = std::max(peak_bytes_, bytes_ + fresh.table.size());
        if (!move_keys(&s, &fresh))
            continue;
        fresh.count = s.count;
        fresh.room = room_of(slots);
        bytes_ += fresh.table.size();
        old_ = std::move(s);
        s = std::move(fresh);
        grown_ = g;
        moved_segment_ = (uint32_t)g << SEGMENT_SHIFT;
        int keep = new_slot_bytes(old_, slots);
        moved_mask_ = keep ? bit_mask(8 * keep) : 0;
        return true;
    }
    return false;
}

uint32_t StateStore::moved_id_found(uint32_t old_id) const
{
    uint64_t j = old_id & SLOT_BITS;
    const Segment& s = seg_[grown_];
    int64_t i;
    if (partial_) {
        i = find_number(s, number_at(old_, old_.table.data(), j));
    } else {
        const uint8_t* k = old_.table.data() + j * (uint64_t)old_.slot_len;
        const Walked w = find_in(s, k, home_of(state_hash(k, key_len_), s.slots));
        i = w.data ? (int64_t)index_of(s, w.slot) : NO_SLOT;
    }
    // Never below 0: every old key moved.
    return i < 0 ? UINT32_MAX : (uint32_t)grown_ << SEGMENT_SHIFT | (uint32_t)i;
}

void StateStore::finish_grow()
{
    bytes_ -= old_.table.size();
    old_ = Segment();
    grown_ = -1;
    moved_mask_ = 0;
}
