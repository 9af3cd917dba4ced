// The state store: records in insertion order, an open-addressing table of their ids.
#include "statestore.h"

#include <string.h>
#include <sys/mman.h>

#include <utility>

enum { FIRST_SLOTS = 1 << 10, ID_BITS = 27 };
static const uint32_t ID_MASK = (1u << ID_BITS) - 1;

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

// The top bits of the hash, kept in the slot: most mismatches never touch the arena.
static uint32_t tag_of(uint64_t h) { return (uint32_t)(h >> 59) << ID_BITS; }

enum : size_t { HUGE_PAGE = 2u << 20, SMALL_PAGE = 4096 };

PageBuffer::PageBuffer(size_t bytes)
{
    if (bytes == 0)
        return;
    // Small buffers keep small pages: a huge page is zeroed whole when first touched.
    size_t page = bytes >= HUGE_PAGE ? HUGE_PAGE : SMALL_PAGE;
    size_t size = (bytes + page - 1) / page * page;
    // Address space only: pages are given when first touched.
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return;
    // A large buffer may still be used only a little (the arena is reserved for the
    // most states a search may keep), so its first huge page's worth stays small.
    if (size > HUGE_PAGE)
        madvise(static_cast<uint8_t*>(p) + HUGE_PAGE, size - HUGE_PAGE, MADV_HUGEPAGE);
    data_ = static_cast<uint8_t*>(p);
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

StateStore::StateStore(int key_len, uint64_t max_states)
    : key_len_(key_len), record_(key_len + 4)
{
    // The arena is reserved whole, so records never move; when the system will not give
    // that much address space, less room means an earlier "gave up".
    uint64_t room = max_states < MAX_STATES ? max_states : (uint64_t)MAX_STATES;
    for (; room > 0; room /= 2) {
        PageBuffer arena(room * (size_t)record_ + KEY_SLACK);
        if (arena.data()) {
            arena_ = std::move(arena);
            room_ = room;
            break;
        }
    }
    slots_ = PageBuffer(FIRST_SLOTS * sizeof(uint32_t));
    mask_ = slots_.data() ? FIRST_SLOTS - 1 : 0;
}

uint64_t StateStore::hash(const uint8_t* key) const { return key_hash(key, key_len_); }

void StateStore::prefetch_record(uint64_t h) const
{
    uint32_t s = slots_.data() ? slot(h & mask_) : 0;
    if (s != 0 && (s & ~ID_MASK) == tag_of(h))
        __builtin_prefetch(record((s & ID_MASK) - 1));
}

int64_t StateStore::find(const uint8_t* key, uint64_t h) const
{
    uint32_t tag = tag_of(h);
    if (!slots_.data())
        return -1;
    for (uint64_t i = h & mask_;; i = (i + 1) & mask_) {
        uint32_t s = slot(i);
        if (s == 0)
            return -1;
        if ((s & ~ID_MASK) != tag)
            continue;
        uint32_t id = (s & ID_MASK) - 1;
        if (same_key(record(id), key, key_len_))
            return id;
    }
}

int64_t StateStore::add(const uint8_t* key, uint64_t h, uint32_t data)
{
    if (count_ >= MAX_STATES - 1 || count_ >= room_ || !slots_.data())
        return -1;
    // Grow at three quarters full: linear probing stays short below that.
    if ((count_ + 1) * 4 > (mask_ + 1) * 3 && !grow_slots())
        return -1;
    uint32_t id = (uint32_t)count_;
    uint8_t* r = record(id);
    memcpy(r, key, (size_t)key_len_);
    memcpy(r + key_len_, &data, 4);
    uint64_t i = h & mask_;
    while (slot(i) != 0)
        i = (i + 1) & mask_;
    slot(i) = tag_of(h) | (id + 1);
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

bool StateStore::grow_slots()
{
    uint64_t size = (mask_ + 1) * 2;
    PageBuffer buffer(size * sizeof(uint32_t));
    if (!buffer.data())
        return false;
    uint32_t* slots = reinterpret_cast<uint32_t*>(buffer.data());
    uint64_t mask = size - 1;
    // The records are read in order; the slots they land in are asked for a batch ahead.
    enum { AHEAD = 16 };
    uint64_t hashes[AHEAD];
    for (uint64_t first = 0; first < count_; first += AHEAD) {
        uint64_t n = count_ - first < (uint64_t)AHEAD ? count_ - first : (uint64_t)AHEAD;
        for (uint64_t k = 0; k < n; k++) {
            hashes[k] = key_hash(record((uint32_t)(first + k)), key_len_);
            __builtin_prefetch(&slots[hashes[k] & mask], 1);
        }
        for (uint64_t k = 0; k < n; k++) {
            uint64_t i = hashes[k] & mask;
            while (slots[i] != 0)
                i = (i + 1) & mask;
            slots[i] = tag_of(hashes[k]) | ((uint32_t)(first + k) + 1);
        }
    }
    slots_ = std::move(buffer);
    mask_ = mask;
    return true;
}

size_t StateStore::bytes() const
{
    return (size_t)count_ * (size_t)record_ + (size_t)(mask_ + 1) * sizeof(uint32_t);
}
