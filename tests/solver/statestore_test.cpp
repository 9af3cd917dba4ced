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

// Keys too short to carry a new place in their old slot are looked up instead; keys up
// to 7 bytes are compared with their data byte in one word.
class StoreGrowth : public ::testing::TestWithParam<int> {};

TEST_P(StoreGrowth, KeysKeepTheirIdsOrLeadToTheNewOnes)
{
    const int len = GetParam();
    const uint32_t n = len == 2 ? 60000 : 120000;
    StateStore store(len, UINT32_MAX);
    std::vector<uint32_t> id_of(1);  // per key number its id, as a search's open list keeps it
    int grown = 0;
    for (uint32_t i = 1; i <= n; i++) {
        std::vector<uint8_t> k = key_of(i, len);
        uint64_t h = store.hash(k.data());
        ASSERT_LT(store.find(k.data(), h), 0) << i;
        if (store.must_grow(h)) {
            ASSERT_TRUE(store.grow(h));
            uint32_t seg = (uint32_t)store.grown();
            for (uint32_t& id : id_of)
                if (id >> StateStore::SEGMENT_SHIFT == seg)
                    id = store.moved_id(id);
            store.finish_grow();
            grown++;
        }
        int64_t id = store.add(k.data(), h, (uint8_t)(1 + i % 200));
        ASSERT_GE(id, 0) << i;
        id_of.push_back((uint32_t)id);
    }
    EXPECT_GT(grown, 20);
    EXPECT_EQ(store.count(), n);
    for (uint32_t number = 1; number <= n; number++) {
        uint32_t id = id_of[number];
        std::vector<uint8_t> k = key_of(number, len);
        ASSERT_EQ(memcmp(store.key(id), k.data(), (size_t)len), 0) << number;
        ASSERT_EQ(store.data(id), (uint8_t)(1 + number % 200)) << number;
        ASSERT_EQ(store.find(k.data(), store.hash(k.data())), (int64_t)id) << number;
    }
    // At its largest the store held one grown segment twice, never the whole table.
    EXPECT_LT(store.peak_bytes(), store.bytes() + store.bytes() / 4);
    EXPECT_LT(store.bytes(), (size_t)n * (size_t)(len + 1) * 3 / 2);
}

INSTANTIATE_TEST_SUITE_P(KeyLengths, StoreGrowth, ::testing::Values(2, 3, 5, 7, 8, 9, 12));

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
