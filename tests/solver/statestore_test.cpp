// The state store: every key found again under its id while segments grow one at a
// time, old ids led to new ones, and the state and byte limits refused, not overrun.
#include "statestore.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// The number in the key's last bytes: long keys differ only past their first word.
std::vector<uint8_t> key_of(uint32_t n, int len)
{
    std::vector<uint8_t> k((size_t)len + KEY_SLACK, 0);
    for (int i = 0; i < len && i < 4; i++)
        k[(size_t)(len - 1 - i)] = (uint8_t)(n >> (8 * i));
    return k;
}

// Distinct numbers below 2^bits, little end first: keys a store may keep in part.
std::vector<uint8_t> number_key(uint32_t n, int len, int bits)
{
    uint64_t v = (n * 0x9e3779b97f4a7c15ull) & (bits >= 64 ? ~0ull : (1ull << bits) - 1);
    std::vector<uint8_t> k((size_t)len + KEY_SLACK, 0);
    memcpy(k.data(), &v, (size_t)len);
    return k;
}

struct Shape {
    int len;
    int key_bits;  // 0: kept whole
    int far_bits;
    int segments;
};

// Whole keys: keys up to 7 bytes are compared with their data byte in one word, longer
// ones a word at a time. Keys kept in part: of several widths, slots of four bytes among
// them (looked up four at a time), in two segments and in many, and with so few bits for
// how far a key lies from its home that segments must grow before they are full.
class StoreGrowth : public ::testing::TestWithParam<Shape> {};

TEST_P(StoreGrowth, KeysKeepTheirIdsOrLeadToTheNewOnes)
{
    const Shape shape = GetParam();
    const int len = shape.len;
    const uint32_t n = len == 2 ? 60000 : 120000;
    auto key = [&](uint32_t i) {
        return shape.key_bits ? number_key(i, len, shape.key_bits) : key_of(i, len);
    };
    StateStore store(len, UINT32_MAX, UINT64_MAX, shape.segments, 0, shape.key_bits,
                     shape.far_bits);
    std::vector<uint32_t> id_of(1);  // per key number its id, as a search's open list keeps it
    int grown = 0;
    auto grow = [&](uint64_t h) {
        ASSERT_TRUE(store.grow(h));
        uint32_t seg = (uint32_t)store.grown();
        for (uint32_t& id : id_of)
            if (id >> StateStore::SEGMENT_SHIFT == seg)
                id = store.moved_id(id);
        store.finish_grow();
        grown++;
    };
    for (uint32_t i = 1; i <= n; i++) {
        std::vector<uint8_t> k = key(i);
        uint64_t h = store.hash(k.data());
        ASSERT_LT(store.find(k.data(), h), 0) << i;
        if (store.must_grow(h))
            grow(h);
        int64_t id = store.add(k.data(), h, (uint8_t)(1 + i % 200));
        while (id < 0 && store.must_grow(h)) {  // too crowded around its home
            grow(h);
            id = store.add(k.data(), h, (uint8_t)(1 + i % 200));
        }
        ASSERT_GE(id, 0) << i;
        id_of.push_back((uint32_t)id);
    }
    EXPECT_GT(grown, 20);
    EXPECT_EQ(store.count(), n);
    std::vector<uint8_t> back((size_t)len + KEY_SLACK);
    for (uint32_t number = 1; number <= n; number++) {
        uint32_t id = id_of[number];
        std::vector<uint8_t> k = key(number);
        store.key(id, back.data());
        ASSERT_EQ(back, k) << number;
        ASSERT_EQ(store.data(id), (uint8_t)(1 + number % 200)) << number;
        ASSERT_EQ(store.find(k.data(), store.hash(k.data())), (int64_t)id) << number;
    }
    if (shape.far_bits < StateStore::FAR_BITS)
        return;  // such crowded segments grow far before they are full
    // At its largest the store held one grown segment twice, never the whole table.
    EXPECT_LT(store.peak_bytes(), store.bytes() + store.bytes() / 4);
    EXPECT_LT(store.bytes(), (size_t)n * (size_t)(len + 1) * 3 / 2);
    if (shape.key_bits)
        EXPECT_LT(store.slot_bytes(), len + 1);
    else
        EXPECT_EQ(store.slot_bytes(), len + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StoreGrowth,
    ::testing::Values(Shape{2, 0, 10, 32}, Shape{3, 0, 10, 32}, Shape{5, 0, 10, 32},
                      Shape{7, 0, 10, 32}, Shape{8, 0, 10, 32}, Shape{9, 0, 10, 32},
                      Shape{12, 0, 10, 32}, Shape{3, 20, 10, 32}, Shape{4, 27, 10, 32},
                      Shape{5, 35, 10, 32},
                      Shape{7, 53, 10, 32}, Shape{8, 60, 10, 32}, Shape{7, 53, 4, 32},
                      Shape{5, 35, 3, 2}));

TEST(StateStore, AnAddAfterALookupThatMissedTakesASlotStillEmpty)
{
    // A lookup that misses notes where its key would go. Here a key of the same home is
    // added in between and takes that slot: the add of the first must walk on. Keys are
    // kept in part, in one segment, so that neighbouring hashes share a home.
    const int bits = 27;
    Scramble scramble(bits);
    StateStore store(4, UINT32_MAX, UINT64_MAX, 1, 0, bits);
    auto key = [&](uint64_t hash) {
        std::vector<uint8_t> k(4 + KEY_SLACK, 0);
        uint64_t v = scramble.undo(hash);
        memcpy(k.data(), &v, 4);
        return k;
    };
    std::vector<std::vector<uint8_t>> keys;
    std::vector<uint32_t> ids;
    auto add = [&](const std::vector<uint8_t>& k) {
        uint64_t h = store.hash(k.data());
        int64_t id = store.add(k.data(), h, 1);
        while (id < 0 && store.must_grow(h)) {
            ASSERT_TRUE(store.grow(h));
            for (uint32_t& old : ids)
                old = store.moved_id(old);
            store.finish_grow();
            id = store.add(k.data(), h, 1);
        }
        ASSERT_GE(id, 0);
        keys.push_back(k);
        ids.push_back((uint32_t)id);
    };
    for (uint64_t i = 1; i <= 30000; i++) {
        const uint64_t first = (i * 0x9e3779b9ull << 1) & ((1ull << bits) - 1);
        std::vector<uint8_t> a = key(first), b = key(first + 1);
        ASSERT_EQ(store.hash(a.data()), first);
        ASSERT_LT(store.find(a.data(), first), 0);
        add(b);
        add(a);
    }
    std::vector<uint8_t> back(4 + KEY_SLACK);
    for (size_t n = 0; n < keys.size(); n++) {
        ASSERT_EQ(store.find(keys[n].data(), store.hash(keys[n].data())), (int64_t)ids[n]) << n;
        store.key(ids[n], back.data());
        ASSERT_EQ(back, keys[n]) << n;
    }
}

TEST(Scramble, StaysWithinItsBitsAndIsUndone)
{
    for (int bits : {1, 7, 20, 35, 53, 64}) {
        Scramble scramble(bits);
        const uint64_t mask = bits == 64 ? ~0ull : (1ull << bits) - 1;
        for (uint64_t i = 0; i < 5000; i++) {
            uint64_t x = (i * 0xd1b54a32d192ed03ull) & mask;
            uint64_t y = scramble(x);
            ASSERT_EQ(y & ~mask, 0u) << bits;
            ASSERT_EQ(scramble.undo(y), x) << bits;
        }
    }
}

TEST(StateStore, RefusesBeyondItsLimits)
{
    // A state limit: the next add fails, and so does growing for it.
    StateStore few(4, 100);
    for (uint32_t i = 1; i <= 100; i++) {
        std::vector<uint8_t> k = key_of(i, 4);
        ASSERT_GE(few.add(k.data(), few.hash(k.data()), 1), 0);
    }
    std::vector<uint8_t> k = key_of(101, 4);
    EXPECT_LT(few.add(k.data(), few.hash(k.data()), 1), 0);
    EXPECT_FALSE(few.grow(few.hash(k.data())));
    // A byte limit below what a segment's growth takes: it is refused and the store is
    // as it was.
    StateStore small(4, UINT32_MAX);
    small.set_byte_limit(small.bytes() + 100);
    uint32_t i = 1;
    for (;; i++) {
        k = key_of(i, 4);
        uint64_t h = small.hash(k.data());
        if (small.must_grow(h))
            break;
        ASSERT_GE(small.add(k.data(), h, 1), 0);
    }
    size_t before = small.bytes();
    EXPECT_FALSE(small.grow(small.hash(k.data())));
    EXPECT_LT(small.add(k.data(), small.hash(k.data()), 1), 0);
    EXPECT_EQ(small.bytes(), before);
    EXPECT_EQ(small.count(), (uint64_t)i - 1);
}

}  // namespace
