// The state store: keys and data words side by side in one linearly probed table.
#include "statestore.h"

#include <string.h>
#include <sys/mman.h>

#include <utility>

enum { FIRST_SLOTS = 1 << 10 };

// The n < 8 bytes at p as a word, the rest zero; p has KEY_SLACK bytes to spare.
static inline uint64_t tail_word(const uint8_t* p, int n)
{
    uint64_t w;
    memcpy(&w, p, 8);
    return n >= 8 ? w : w & ((1ull << (8 * n)) - 1);
}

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
    h = (h ^ tail_word(key + i, len - i)) * 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 32;
    return h;
}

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
    return i == len || tail_word(a + i, len - i) == tail_word(b + i, len - i);
}


enum : size_t { HUGE_PAGE = 2u << 20, SMALL_PAGE = 4096 };

PageBuffer::PageBuffer(size_t bytes)
{
    if (bytes == 0)
        return;
    // Small buffers keep small pages: a huge page is zeroed whole when first touched.
    size_t page = bytes >= HUGE_PAGE ? HUGE_PAGE : SMALL_PAGE;
    size_t size = (bytes + page - 1) / page * page;
    // Address space only: pages are given when first touched. A large buffer starts on a
    // huge page's edge, or its ends would stay in small pages.
    size_t align = page == HUGE_PAGE ? (size_t)HUGE_PAGE : 0;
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

// Grow at seven eighths full: with the keys in the slots a longer probe stays in one or
// two cache lines, and the table's empty share is what a stored state pays most for.
static uint64_t room_of(uint64_t slots) { return slots / 8 * 7; }

StateStore::StateStore(int key_len, int data_len, uint64_t max_states)
    : key_len_(key_len),
      data_len_(data_len == 3 ? 3 : 4),
      data_mask_(data_len == 3 ? 0xffffffu : 0xffffffffu),
      slot_len_(key_len + data_len_),
      max_states_(max_states)
{
    if (make_table(&table_, FIRST_SLOTS)) {
        slots_ = FIRST_SLOTS;
        room_ = room_of(FIRST_SLOTS);
    }
}

bool StateStore::make_table(PageBuffer* buffer, uint64_t slots) const
{
    PageBuffer b(slots * (uint64_t)slot_len_ + KEY_SLACK);
    if (!b.data())
        return false;
    buffer->swap(b);
    return true;
}

uint64_t StateStore::hash(const uint8_t* key) const { return key_hash(key, key_len_); }

int64_t StateStore::find(const uint8_t* key, uint64_t h) const
{
    if (!table_.data())
        return -1;
    for (uint64_t i = home(h, slots_);; i = i + 1 == slots_ ? 0 : i + 1) {
        const uint8_t* s = slot(i);
        if (!used(s))
            return -1;
        if (same_key(s, key, key_len_))
            return (int64_t)i;
    }
}

int64_t StateStore::add(const uint8_t* key, uint64_t h, uint32_t data)
{
    if (count_ >= room_ || count_ >= max_states_ || (data & data_mask_) == data_mask_)
        return -1;
    uint64_t i = home(h, slots_);
    while (used(slot(i)))
        i = i + 1 == slots_ ? 0 : i + 1;
    memcpy(slot(i), key, (size_t)key_len_);
    set_data((uint32_t)i, data);
    count_++;
    return (int64_t)i;
}

int StateStore::make_room(uint64_t n)
{
    if (count_ + n <= room_)
        return ROOM_OK;
    if (count_ >= max_states_ || !table_.data() || slots_ >= (1ull << 31))
        return ROOM_FULL;
    // Half as large again: the table's load stays between 7/12 and 7/8.
    uint64_t slots = slots_ + slots_ / 2;
    while (room_of(slots) < count_ + n)
        slots += slots / 2;
    if (slots * (uint64_t)slot_len_ + table_.size() > max_bytes_)
        return ROOM_FULL;
    PageBuffer fresh;
    if (!make_table(&fresh, slots))
        return ROOM_FULL;
    // The old slots are read in order; the new ones they land in are asked for a batch
    // ahead.
    enum { AHEAD = 16 };
    uint64_t hashes[AHEAD];
    const uint8_t* src[AHEAD];
    uint64_t old_slots = slots_;
    for (uint64_t first = 0; first < old_slots; first += AHEAD) {
        int n_batch = 0;
        for (uint64_t k = first; k < first + AHEAD && k < old_slots; k++) {
            if (!used(slot(k)))
                continue;
            src[n_batch] = slot(k);
            hashes[n_batch] = key_hash(slot(k), key_len_);
            __builtin_prefetch(fresh.data() + home(hashes[n_batch], slots) * slot_len_, 1);
            n_batch++;
        }
        for (int k = 0; k < n_batch; k++) {
            uint64_t i = home(hashes[k], slots);
            uint8_t* d = fresh.data() + i * (uint64_t)slot_len_;
            while (used(d)) {
                i = i + 1 == slots ? 0 : i + 1;
                d = fresh.data() + i * (uint64_t)slot_len_;
            }
            memcpy(d, src[k], (size_t)slot_len_);
        }
    }
    old_.swap(table_);
    table_.swap(fresh);
    slots_ = slots;
    room_ = room_of(slots);
    return ROOM_GREW;
}

uint32_t StateStore::moved_id(uint32_t old_id) const
{
    const uint8_t* k = old_.data() + (uint64_t)old_id * (uint64_t)slot_len_;
    int64_t id = find(k);
    return id < 0 ? UINT32_MAX : (uint32_t)id;  // never: every old key moved
}

void StateStore::moved_ids(uint32_t* ids, size_t n) const
{
    // Old slots, then the new slots their keys hash to, are asked for a batch ahead.
    enum { AHEAD = 16 };
    uint64_t hashes[AHEAD];
    for (size_t first = 0; first < n; first += AHEAD) {
        size_t m = n - first < (size_t)AHEAD ? n - first : (size_t)AHEAD;
        for (size_t k = 0; k < m; k++)
            __builtin_prefetch(old_.data() + (uint64_t)ids[first + k] * (uint64_t)slot_len_);
        for (size_t k = 0; k < m; k++) {
            hashes[k] =
                key_hash(old_.data() + (uint64_t)ids[first + k] * (uint64_t)slot_len_, key_len_);
            prefetch_slot(hashes[k]);
        }
        for (size_t k = 0; k < m; k++) {
            int64_t id = find(old_.data() + (uint64_t)ids[first + k] * (uint64_t)slot_len_,
                              hashes[k]);
            ids[first + k] = id < 0 ? UINT32_MAX : (uint32_t)id;  // never: every key moved
        }
    }
}

void StateStore::finish_grow()
{
    PageBuffer none;
    old_.swap(none);
}
