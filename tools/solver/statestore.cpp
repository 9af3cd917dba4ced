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

// Grow at seven eighths full, by a quarter: with the keys in the slots a longer probe
// stays in one or two cache lines, and the empty share is what a stored state pays most
// for. The segments start at sizes a little apart, so that they fill and grow at
// different times and the table's load stays near its mean instead of swinging.
enum { FIRST_SLOTS = 1 << 10 };
static uint64_t room_of(uint64_t slots) { return slots / 8 * 7; }

StateStore::StateStore(int key_len, uint64_t max_states, uint64_t max_bytes, int segments,
                       double stagger)
    : key_len_(key_len),
      slot_len_(key_len + 1),
      segments_(segments),
      max_states_(max_states),
      max_bytes_(max_bytes)
{
    while (segments_ > 1 && (segments_ > SEGMENTS || (segments_ & (segments_ - 1))))
        segments_--;
    segments_ = std::max(1, segments_);
    stagger = std::min(std::max(stagger, 0.0), 1.0);
    // Each segment's share of the bytes, in slots (a few at the least). Fewer segments
    // start larger, so that the store does.
    uint64_t share = max_bytes / (uint64_t)segments_;
    share = share > KEY_SLACK ? (share - KEY_SLACK) / (uint64_t)slot_len_ : 0;
    uint64_t first = (uint64_t)FIRST_SLOTS * SEGMENTS / (uint64_t)segments_;
    for (int i = 0; i < segments_; i++) {
        Segment& s = seg_[i];
        uint64_t slots = first + (uint64_t)(((double)i + stagger) * (double)first / 4 / segments_);
        slots = std::max<uint64_t>(8, std::min(slots, share));
        PageBuffer b(slots * (uint64_t)slot_len_ + KEY_SLACK);
        if (!b.data())
            continue;
        s.table.swap(b);
        s.slots = slots;
        s.room = room_of(slots);
        bytes_ += s.table.size();
    }
    peak_bytes_ = bytes_;
}

int64_t StateStore::find_in(const Segment& s, const uint8_t* key, uint64_t h) const
{
    if (!s.slots)
        return -1;
    const uint8_t* base = s.table.data();
    const int len = key_len_;
    const uint64_t stride = (uint64_t)slot_len_;
    uint64_t i = home(h, s.slots);
    if (len < 8) {
        // The key and its data byte in one word.
        const uint64_t want = key_word(key, len), mask = (1ull << (8 * len)) - 1;
        for (;; i = i + 1 == s.slots ? 0 : i + 1) {
            uint64_t w;
            memcpy(&w, base + i * stride, 8);
            if (!(uint8_t)(w >> (8 * len)))
                return -1;
            if ((w & mask) == want)
                return (int64_t)i;
        }
    }
    uint64_t first;
    memcpy(&first, key, 8);
    for (;; i = i + 1 == s.slots ? 0 : i + 1) {
        const uint8_t* p = base + i * stride;
        if (!p[len])
            return -1;
        uint64_t w;
        memcpy(&w, p, 8);
        if (w == first && same_key(p + 8, key + 8, len - 8))
            return (int64_t)i;
    }
}

int64_t StateStore::find(const uint8_t* key, uint64_t h) const
{
    int g = segment_of(h);
    int64_t i = find_in(seg_[g], key, h);
    return i < 0 ? -1 : (int64_t)((uint64_t)g << SEGMENT_SHIFT | (uint64_t)i);
}

int64_t StateStore::add(const uint8_t* key, uint64_t h, uint8_t data)
{
    int g = segment_of(h);
    Segment& s = seg_[g];
    if (s.count >= s.room || count_ >= max_states_ || !data)
        return -1;
    uint8_t* base = s.table.data();
    uint64_t i = home(h, s.slots);
    while (base[i * (uint64_t)slot_len_ + key_len_])
        i = i + 1 == s.slots ? 0 : i + 1;
    copy_bytes(base + i * (uint64_t)slot_len_, key, key_len_);
    base[i * (uint64_t)slot_len_ + key_len_] = data;
    s.count++;
    count_++;
    return (int64_t)((uint64_t)g << SEGMENT_SHIFT | i);
}

bool StateStore::grow(uint64_t h)
{
    int g = segment_of(h);
    Segment& s = seg_[g];
    if (count_ >= max_states_ || !s.slots)
        return false;
    // By an eighth, and by enough to make room however small the segment.
    uint64_t slots = s.slots + std::max<uint64_t>(s.slots / 8, 8);
    if (slots > (1ull << SEGMENT_SHIFT))
        return false;
    size_t fresh_bytes = slots * (uint64_t)slot_len_ + KEY_SLACK;
    if (bytes_ + fresh_bytes > max_bytes_)
        return false;
    PageBuffer fresh(fresh_bytes, true);
    if (!fresh.data())
        return false;
    peak_bytes_ = std::max(peak_bytes_, bytes_ + fresh.size());
    // Homes keep the order of hashes, and the old slots hold them nearly in that order
    // from the start of a run: read so, from the first empty slot on, most keys land
    // just past the last one placed, or on their home beyond it, without probing. The
    // key placed furthest on and every slot from its home to it are known to be taken.
    const uint64_t stride = (uint64_t)slot_len_, old_slots = s.slots;
    uint8_t* old = s.table.data();
    uint8_t* to = fresh.data();
    uint64_t start = 0;
    while (old[start * stride + key_len_])
        start++;  // never full: it grows at seven eighths
    uint64_t last = UINT64_MAX, last_home = 0;
    for (uint64_t k = 0; k < old_slots; k++) {
        uint64_t j = start + k < old_slots ? start + k : start + k - old_slots;
        uint8_t* p = old + j * stride;
        if (!p[key_len_])
            continue;
        uint64_t at = home(state_hash(p, key_len_), slots);
        uint64_t i = at;
        if (last != UINT64_MAX && at >= last_home && at <= last)
            i = last + 1;
        if (i >= slots || to[i * stride + key_len_]) {
            for (i = at; to[i * stride + key_len_];)
                i = i + 1 == slots ? 0 : i + 1;
        }
        if (i >= at && (last == UINT64_MAX || i > last)) {
            last = i;
            last_home = at;
        }
        copy_bytes(to + i * stride, p, slot_len_);
        // The old slot is read once more, by moved_id: it keeps the new place instead
        // of the key, where there is room.
        if (slot_len_ >= 4) {
            uint32_t place = (uint32_t)i;
            memcpy(p, &place, 4);
        }
    }
    bytes_ += fresh.size();
    old_.swap(s.table);
    s.table.swap(fresh);
    old_slots_ = s.slots;
    s.slots = slots;
    s.room = room_of(slots);
    grown_ = g;
    return true;
}

uint32_t StateStore::moved_id(uint32_t old_id) const
{
    const uint8_t* k =
        old_.data() + (uint64_t)(old_id & ((1u << SEGMENT_SHIFT) - 1)) * (uint64_t)slot_len_;
    if (slot_len_ >= 4) {
        uint32_t at;
        memcpy(&at, k, 4);
        return (uint32_t)grown_ << SEGMENT_SHIFT | at;
    }
    int64_t id = find(k, state_hash(k, key_len_));
    return id < 0 ? UINT32_MAX : (uint32_t)id;  // never: every old key moved
}

void StateStore::finish_grow()
{
    bytes_ -= old_.size();
    PageBuffer none;
    old_.swap(none);
    old_slots_ = 0;
    grown_ = -1;
}
