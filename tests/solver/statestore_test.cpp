// The state store: every key found again under its id while segments grow one at a
// time, old ids led to new ones, a lookup that adds what it misses, a growth that would
// place a key too far tried larger, and the state and byte limits refused, not overrun.
#include "statestore.h"

#include <gtest/gtest.h>

#include <string.h>

#include <initializer_list>
#include <memory>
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
    uint64_t first_bytes = UINT64_MAX;  // the byte limit the segments start under
};

// Whole keys: keys up to 7 bytes are compared with their data byte in one word, longer
// ones a word at a time. Keys kept in part: of several widths, slots of four bytes among
// them (looked up four at a time), in two segments and in many, and with so few bits for
// how far a key lies from its home that segments must grow before they are full. Growth
// moves keys kept in part between slots of one fixed width in most shapes, of any widths
// where far_bits is not the usual; segments that start very small keep every bit of a
// word at first, then fewer bytes as they grow.
class StoreGrowth : public ::testing::TestWithParam<Shape> {};

TEST_P(StoreGrowth, KeysKeepTheirIdsOrLeadToTheNewOnes)
{
    const Shape shape = GetParam();
    const int len = shape.len;
    const uint32_t n = len == 2 ? 60000 : 120000;
    auto key = [&](uint32_t i) {
        return shape.key_bits ? number_key(i, len, shape.key_bits) : key_of(i, len);
    };
    StateStore store(len, UINT32_MAX, shape.first_bytes, shape.segments, 0, shape.key_bits,
                     shape.far_bits);
    store.set_byte_limit(UINT64_MAX);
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
    // As a search adds them: where a key goes is worked out a few keys before its lookup,
    // and its segment may have grown by then. Every other key is looked up and added in
    // two calls.
    const uint32_t ahead = 8;
    std::vector<StateStore::Spot> spots(n + 1);
    auto spot_of = [&](uint32_t i) {
        std::vector<uint8_t> k = key(i);
        return store.spot(store.hash(k.data()));
    };
    for (uint32_t i = 1; i <= ahead && i <= n; i++)
        spots[i] = spot_of(i);
    for (uint32_t i = 1; i <= n; i++) {
        std::vector<uint8_t> k = key(i);
        uint64_t h = store.hash(k.data());
        const uint8_t data = (uint8_t)(1 + i % 200);
        int64_t id;
        if (i % 2) {
            StateStore::Found found = store.find_or_add(k.data(), spots[i], data);
            ASSERT_EQ(found.data, 0) << i;  // not stored before
            id = found.id;
        } else {
            ASSERT_LT(store.find(k.data(), h), 0) << i;
            id = store.add(k.data(), h, data);
        }
        while (id < 0) {  // full, or too crowded around its home
            ASSERT_TRUE(store.must_grow(h)) << i;
            grow(h);
            id = store.add(k.data(), h, data);
        }
        id_of.push_back((uint32_t)id);
        if (i + ahead <= n)
            spots[i + ahead] = spot_of(i + ahead);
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
        StateStore::Found found = store.find_or_add(k.data(), spot_of(number), 1);
        ASSERT_EQ(found.id, (int64_t)id) << number;
        ASSERT_EQ(found.data, (uint8_t)(1 + number % 200)) << number;
    }
    EXPECT_EQ(store.count(), n);  // found, not added again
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
                      Shape{5, 35, 3, 2}, Shape{8, 60, 10, 8, 8 * 200},
                      Shape{5, 35, 10, 4, 4 * 100}, Shape{9, 0, 10, 8, 8 * 200}));

TEST(StateStore, ALookupAddsWhatItMissesUnlessItsSegmentMustGrow)
{
    // Keys kept in part, in one segment, so that neighbouring hashes share a home: pairs
    // of them go in one after the other, each found with its data byte afterwards.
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
    int refused = 0;
    for (uint64_t i = 1; i <= 30000; i++) {
        const uint64_t first = (i * 0x9e3779b9ull << 1) & ((1ull << bits) - 1);
        for (uint64_t h : {first, first + 1}) {
            std::vector<uint8_t> k = key(h);
            ASSERT_EQ(store.hash(k.data()), h);
            // Worked out before the segment may grow.
            const StateStore::Spot spot = store.spot(h);
            const uint64_t count = store.count();
            StateStore::Found found = store.find_or_add(k.data(), spot, (uint8_t)(1 + i % 100));
            if (found.id < 0) {
                // Nothing added: the segment must grow first. It still misses afterwards,
                // and the spot from before the growth still tells where it goes.
                refused++;
                ASSERT_EQ(store.count(), count);
                ASSERT_TRUE(store.must_grow(h));
                ASSERT_TRUE(store.grow(h));
                for (uint32_t& old : ids)
                    old = store.moved_id(old);
                store.finish_grow();
                ASSERT_LT(store.find(k.data(), h), 0);
                found = store.find_or_add(k.data(), spot, (uint8_t)(1 + i % 100));
            }
            ASSERT_GE(found.id, 0) << i;
            ASSERT_EQ(found.data, 0) << i;
            ASSERT_EQ(store.count(), count + 1);
            keys.push_back(k);
            ids.push_back((uint32_t)found.id);
        }
    }
    EXPECT_GT(refused, 3);
    std::vector<uint8_t> back(4 + KEY_SLACK);
    for (size_t n = 0; n < keys.size(); n++) {
        const uint64_t h = store.hash(keys[n].data());
        ASSERT_EQ(store.find(keys[n].data(), h), (int64_t)ids[n]) << n;
        store.set_data(ids[n], 200);
        StateStore::Found found = store.find_or_add(keys[n].data(), store.spot(h), 1);
        ASSERT_EQ(found.id, (int64_t)ids[n]) << n;
        ASSERT_EQ(found.data, 200) << n;
        store.key(ids[n], back.data());
        ASSERT_EQ(back, keys[n]) << n;
    }
    EXPECT_EQ(store.count(), keys.size());

    // A store that is full adds nothing, and no growth makes room.
    StateStore few(4, 10);
    for (uint32_t i = 1; i <= 11; i++) {
        std::vector<uint8_t> k = key_of(i, 4);
        StateStore::Found found = few.find_or_add(k.data(), few.spot(few.hash(k.data())), 1);
        EXPECT_EQ(found.id >= 0, i <= 10) << i;
        EXPECT_EQ(found.data, 0) << i;
    }
    EXPECT_EQ(few.count(), 10u);
    std::vector<uint8_t> k = key_of(11, 4);
    EXPECT_FALSE(few.must_grow(few.hash(k.data())));
}

// Several stores share the segments out, as a search's threads do: every store tells
// the same holder for a key, a store with segments of the split that do not divide
// evenly still takes its keys through growth, and each gives its keys back whole from
// their ids, with the bits its place in the split tells restored.
TEST(StateStore, StoresSharingTheSegmentsKeepTheirOwnKeys)
{
    struct Split {
        int len, key_bits, segments, stores;
    };
    for (const Split sp : {Split{4, 30, 8, 3}, Split{7, 53, 128, 15}, Split{5, 0, 32, 5},
                           Split{3, 20, 2, 4}}) {
        SCOPED_TRACE(testing::Message() << sp.len << " bytes, " << sp.key_bits << " bits, "
                                        << sp.segments << " segments, " << sp.stores << " stores");
        std::vector<std::unique_ptr<StateStore>> stores;
        int segments = 0;
        for (int i = 0; i < sp.stores; i++) {
            stores.emplace_back(new StateStore(sp.len, UINT32_MAX, UINT64_MAX, sp.segments,
                                               (double)i / sp.stores, sp.key_bits,
                                               StateStore::FAR_BITS, sp.stores, i));
            segments += stores.back()->segments();
        }
        // Fewer segments than stores: each store has one of its own all the same.
        EXPECT_EQ(segments, std::max(sp.segments, sp.stores));
        std::vector<std::vector<int64_t>> ids((size_t)sp.stores);
        std::vector<int> held((size_t)sp.stores);
        const uint32_t n = 40000;
        auto key = [&](uint32_t i) {
            return sp.key_bits ? number_key(i, sp.len, sp.key_bits) : key_of(i, sp.len);
        };
        std::vector<int> holder_of(n + 1);
        for (uint32_t i = 1; i <= n; i++) {
            std::vector<uint8_t> k = key(i);
            const uint64_t h = stores[0]->hash(k.data());
            const int holder = stores[0]->holder(h);
            ASSERT_GE(holder, 0);
            ASSERT_LT(holder, sp.stores);
            ASSERT_EQ(stores[(size_t)sp.stores - 1]->holder(stores[(size_t)sp.stores - 1]->hash(k.data())), holder);
            StateStore& s = *stores[(size_t)holder];
            int64_t id = s.add(k.data(), h, 1);
            while (id < 0) {
                ASSERT_TRUE(s.must_grow(h)) << i;
                ASSERT_TRUE(s.grow(h));
                for (int64_t& old : ids[(size_t)holder])
                    if (old >> StateStore::SEGMENT_SHIFT == s.grown())
                        old = s.moved_id((uint32_t)old);
                s.finish_grow();
                id = s.add(k.data(), h, 1);
            }
            ASSERT_LT((int)(id >> StateStore::SEGMENT_SHIFT), s.segments());
            holder_of[i] = holder;
            ids[(size_t)holder].push_back(id);
            held[(size_t)holder]++;
        }
        for (int i = 0; i < sp.stores; i++)
            EXPECT_GT(held[(size_t)i], (int)n / sp.stores / 2) << "store " << i;
        std::vector<size_t> next((size_t)sp.stores);
        std::vector<uint8_t> back((size_t)sp.len + KEY_SLACK);
        for (uint32_t i = 1; i <= n; i++) {
            const std::vector<uint8_t> k = key(i);
            StateStore& s = *stores[(size_t)holder_of[i]];
            const int64_t id = ids[(size_t)holder_of[i]][next[(size_t)holder_of[i]]++];
            ASSERT_EQ(s.find(k.data(), s.hash(k.data())), id) << i;
            s.key((uint32_t)id, back.data());
            ASSERT_EQ(back, k) << i;
        }
    }
}

TEST(StateStore, AGrowthThatWouldPlaceAKeyTooFarTriesLargerWithTheOldSlotsIntact)
{
    // One segment of 32768 slots, keys of 27 bits kept in part and at most 7 slots past
    // their homes: a key's number is its hash, and its home the number's top 15 bits.
    // Eight keys of home 0 lie in slots 0 to 7, and one of home 1 in slot 8, so that
    // growth reads them last, after the wrap. Grown by 15/64, all nine have home 1, and
    // the last would lie 8 past it: that growth gives the old slots read so far their keys
    // back, and the next, to twice the slots, spreads them over homes 2 and 3.
    const int bits = 27;
    Scramble scramble(bits);
    StateStore store(4, UINT32_MAX, UINT64_MAX, 1, 0, bits, 3);
    auto key = [&](uint64_t number) {
        std::vector<uint8_t> k(4 + KEY_SLACK, 0);
        uint64_t v = scramble.undo(number);
        memcpy(k.data(), &v, 4);
        return k;
    };
    std::vector<uint64_t> numbers;
    for (uint64_t k = 0; k < 8; k++)
        numbers.push_back(3320 + 80 * k);  // 3320 * 40448 / 2^27 is just above 1
    numbers.push_back(6000);
    for (uint64_t k = 0; k < 2000; k++)
        numbers.push_back((100 + 16 * k) << 12 | (k * 37 % 4096));  // read before the wrap
    std::vector<uint32_t> ids;
    for (uint64_t n : numbers) {
        std::vector<uint8_t> k = key(n);
        ASSERT_EQ(store.hash(k.data()), n);
        int64_t id = store.add(k.data(), n, (uint8_t)(1 + n % 200));
        ASSERT_GE(id, 0) << n;
        ids.push_back((uint32_t)id);
    }
    EXPECT_EQ(ids[8], 8u);
    const size_t before = store.bytes();
    ASSERT_TRUE(store.grow(numbers[0]));
    for (uint32_t& id : ids)
        id = store.moved_id(id);
    store.finish_grow();
    EXPECT_GT(store.bytes(), 2 * before);  // it took the second size
    std::vector<uint8_t> back(4 + KEY_SLACK);
    for (size_t i = 0; i < numbers.size(); i++) {
        std::vector<uint8_t> k = key(numbers[i]);
        ASSERT_EQ(store.find(k.data(), numbers[i]), (int64_t)ids[i]) << i;
        ASSERT_EQ(store.data(ids[i]), (uint8_t)(1 + numbers[i] % 200)) << i;
        store.key(ids[i], back.data());
        ASSERT_EQ(back, k) << i;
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
