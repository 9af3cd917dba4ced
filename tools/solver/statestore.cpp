// The state store: keys and data bytes side by side in linearly probed segments.
#include "statestore.h"

#include <string.h>
#include <sys/mman.h>

#include <algorithm>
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

// Grow at seven eighths full, by an eighth: with the keys in the slots a longer probe
// stays in one or two cache lines, and the empty share is what a stored state pays most
// for. The segments start at sizes a little apart, so that they fill and grow at
// different times and the table's load stays near its mean instead of swinging.
enum { FIRST_SLOTS = 1 << 10, GROW_TRIES = 4 };
static uint64_t room_of(uint64_t slots) { return slots / 8 * 7; }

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
                       double stagger, int key_bits, int far_bits)
    : key_len_(key_len),
      segments_(segments),
      max_states_(max_states),
      max_bytes_(max_bytes)
{
    while (segments_ > 1 && (segments_ > SEGMENTS || (segments_ & (segments_ - 1))))
        segments_--;
    segments_ = std::max(1, segments_);
    // Kept in part when even the smallest segment's slot keeps a word or less.
    int seg_bits = log2_floor((uint64_t)segments_);
    far_bits = std::max(1, std::min(far_bits, 16));
    partial_ = key_len <= 8 && key_bits > 0 && key_bits <= 8 * key_len &&
               key_bits - seg_bits - 3 + far_bits <= 64;
    key_mask_ = bit_mask(8 * std::min(key_len, 8));
    if (partial_) {
        scramble_ = Scramble(key_bits);
        segment_bits_ = seg_bits;
        place_bits_ = std::max(0, key_bits - seg_bits);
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
    s->reciprocal = ~0ull / slots;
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
    uint64_t home = i >= far ? i - far : i + s.slots - far;
    // The first number whose home this is, home * 2^place_bits / slots rounded up; the
    // slot's low bits tell which of the next. That is home * per_home, plus home * extra /
    // slots rounded up, where home * extra stays below 2^52 (segments have at most 2^26
    // slots): the quotient by the reciprocal is one short at most, and is put right without
    // a branch, as a growth reads keys in an order no branch predicts.
    const uint64_t slots = s.slots;
    const uint64_t u = home * s.extra + slots - 1;
    uint64_t q = (uint64_t)(((unsigned __int128)u * s.reciprocal) >> 64);
    q += u - q * slots >= slots;
    uint64_t first = home * s.per_home + q;
    uint64_t low = v >> s.far_bits;
    return first + ((low - first) & s.low_mask);
}

int64_t StateStore::find_in(const Segment& s, const uint8_t* key, uint64_t h) const
{
    if (partial_)
        return find_number(s, place_number(h));
    if (!s.slots)
        return NO_SLOT;
    const uint8_t* base = s.table.data();
    uint64_t i = home(h, s);
    const int len = key_len_;
    const uint64_t stride = (uint64_t)s.slot_len;
    if (len < 8) {
        // The key and its data byte in one word.
        const uint64_t want = key_word(key, len), mask = (1ull << (8 * len)) - 1;
        for (;; i = i + 1 == s.slots ? 0 : i + 1) {
            uint64_t w;
            memcpy(&w, base + i * stride, 8);
            if (!(uint8_t)(w >> (8 * len)))
                return ~(int64_t)i;
            if ((w & mask) == want)
                return (int64_t)i;
        }
    }
    uint64_t first;
    memcpy(&first, key, 8);
    for (;; i = i + 1 == s.slots ? 0 : i + 1) {
        const uint8_t* p = base + i * stride;
        if (!p[len])
            return ~(int64_t)i;
        uint64_t w;
        memcpy(&w, p, 8);
        if (w == first && same_key(p + 8, key + 8, len - 8))
            return (int64_t)i;
    }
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
    int g = segment_of(h);
    Segment& s = seg_[g];
    if (s.count >= s.room || count_ >= max_states_ || !data)
        return -1;
    uint8_t* base = s.table.data();
    const uint64_t stride = (uint64_t)s.slot_len;
    uint64_t i = home(h, s), far = 0;
    if (h == missed_hash_ && missed_slot_ != UINT64_MAX &&
        !base[missed_slot_ * stride + (uint64_t)s.value_len]) {
        // Where the lookup that missed it ended: every slot from the home to there was
        // taken then, and no slot is emptied until the segment grows.
        far = past(missed_slot_, i, s.slots);
        i = missed_slot_;
    } else {
        for (const uint8_t* d = base + i * stride + s.value_len; *d; far++) {
            d += stride;
            if (++i == s.slots) {
                i = 0;
                d = base + s.value_len;
            }
        }
    }
    if (partial_) {
        if (far > far_mask_) {
            s.room = s.count;  // too crowded here: the segment grows first
            return -1;
        }
        uint64_t number = place_number(h);
        put_slot(base + i * stride, kept(s, number, far), s.value_len, data);
    } else {
        copy_bytes(base + i * stride, key, key_len_);
        base[i * stride + (uint64_t)key_len_] = data;
    }
    s.count++;
    count_++;
    return (int64_t)((uint64_t)g << SEGMENT_SHIFT | i);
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
    uint64_t k = scramble_.undo(number << segment_bits_ | (uint64_t)(id >> SEGMENT_SHIFT));
    // The bytes past the key are 0, as the key is below 2^(8 key_len): a word of zeros
    // right after it clears the rest of the slack.
    const uint64_t none = 0;
    memcpy(out, &k, 8);
    memcpy(out + key_len_, &none, 8);
}

bool StateStore::move_keys(Segment* old, Segment* s) const
{
    return partial_ ? move_keys_as<true>(old, s) : move_keys_as<false>(old, s);
}

template <bool partial>
bool StateStore::move_keys_as(Segment* old, Segment* s) const
{
    // Homes keep the order of place numbers, and the old slots hold them nearly in that
    // order from the start of a run: read so, from the first empty slot on, most keys
    // land just past the last one placed, or on their home beyond it, without probing.
    // The run of new slots that ends at the key placed furthest on is known to be taken,
    // from the home where it began: a key whose home lies in it goes on at its end.
    // The layouts are copied: the slots written might be any of the store's bytes.
    const Layout was = *old, now = *s;
    const int key_len = key_len_;
    const uint64_t stride = (uint64_t)was.slot_len, to_stride = (uint64_t)now.slot_len;
    const uint64_t old_slots = was.slots, slots = now.slots;
    uint8_t* const from = old->table.data();
    uint8_t* const to = s->table.data();
    const int dv = was.value_len, tv = now.value_len;
    const int keep = new_slot_bytes(was, slots);
    uint64_t start = 0;
    while (from[start * stride + (uint64_t)dv])
        start++;  // never full: it grows at seven eighths
    uint64_t run_start = 0, run_end = 0;  // the new slots known to be taken
    uint64_t j = start;
    uint8_t* p = from + j * stride;
    for (uint64_t k = 0; k < old_slots; k++, j++, p += stride) {
        if (j == old_slots) {
            j = 0;
            p = from;
        }
        if (!p[dv])
            continue;
        uint64_t number = partial ? number_at(was, from, j) : state_hash(p, key_len);
        uint64_t at = home_of(number, slots);
        uint64_t i = at - run_start < run_end - run_start ? run_end : at;
        if (i == slots)
            i = 0;
        while (to[i * to_stride + (uint64_t)tv])
            i = i + 1 == slots ? 0 : i + 1;
        if (i >= at && i >= run_end) {
            // Every slot from the home to it was taken: the run goes on, or a new one
            // begins past its end.
            run_start = at > run_end ? at : std::min(run_start, at);
            run_end = i + 1;
        }
        if constexpr (partial) {
            uint64_t far = past(i, at, slots);
            if (far > now.far_mask) {
                // The old slots read so far are given their keys back from the new ones.
                for (uint64_t b = 0; b < k && keep; b++) {
                    uint64_t jb = start + b < old_slots ? start + b : start + b - old_slots;
                    uint8_t* q = from + jb * stride;
                    if (!q[dv])
                        continue;
                    uint64_t nb = number_at(now, to, new_slot_at(*old, jb, keep));
                    uint64_t fb = past(jb, home_of(nb, old_slots), old_slots);
                    put_slot(q, kept(was, nb, fb), dv, q[dv]);
                }
                return false;
            }
            put_slot(to + i * to_stride, kept(now, number, far), tv, p[dv]);
        } else {
            copy_bytes(to + i * to_stride, p, now.slot_len);
        }
        if (keep)
            put_bytes(p, i, keep);
    }
    return true;
}

bool StateStore::grow(uint64_t h)
{
    int g = segment_of(h);
    Segment& s = seg_[g];
    missed_slot_ = UINT64_MAX;  // its slots move
    if (count_ >= max_states_ || !s.slots)
        return false;
    // By an eighth, and by enough to make room however small the segment; to twice as
    // many again while some key would lie too far past its home.
    uint64_t slots = s.slots;
    for (int tries = 0; tries < GROW_TRIES; tries++) {
        slots = tries == 0 ? slots + std::max<uint64_t>(slots / 8, 8) : slots * 2;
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
        i = find_in(s, k, state_hash(k, key_len_));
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
