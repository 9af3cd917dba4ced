// The open lists: ids come back last in first out per total, and lists that share a
// pool pass their emptied chunks on instead of each keeping its own.
#include "openlist.h"

#include <gtest/gtest.h>

#include <vector>

TEST(OpenList, GivesBackEachTotalsIdsLastFirst)
{
    OpenList open;
    for (uint32_t id = 0; id < 600; id++)  // more than two chunks at total 7
        open.push(id % 3 == 0 ? 4 : 7, id);
    EXPECT_EQ(open.lowest(0), 4u);
    EXPECT_EQ(open.lowest(5), 7u);
    uint32_t id = 0, ahead = 0;
    ASSERT_TRUE(open.peek(7, 2, &ahead));
    std::vector<uint32_t> got;
    while (open.pop(7, &id))
        got.push_back(id);
    ASSERT_EQ(got.size(), 400u);
    EXPECT_EQ(got.front(), 599u);
    EXPECT_EQ(got[2], ahead);
    EXPECT_EQ(got.back(), 1u);
    EXPECT_TRUE(open.empty(7));
    EXPECT_FALSE(open.empty(4));
}

TEST(OpenList, ListsSharingAPoolReuseEachOthersChunks)
{
    OpenList::Pool pool;
    OpenList a, b;
    a.share(&pool);
    b.share(&pool);
    for (uint32_t id = 0; id < 10 * OpenList::CHUNK_IDS; id++)
        a.push(3, id);
    const size_t filled = pool.chunks();
    EXPECT_EQ(filled, 10u);
    uint32_t id;
    while (a.pop(3, &id)) {
    }
    // b drains a's chunks, not new ones, and the ids it was given stay its own.
    for (uint32_t n = 0; n < 10 * OpenList::CHUNK_IDS; n++)
        b.push(5, n + 1000000);
    EXPECT_EQ(pool.chunks(), filled);
    b.remap([](uint32_t* ids, size_t n) {
        for (size_t i = 0; i < n; i++)
            ids[i] -= 1000000;
    });
    uint32_t last = 0;
    size_t count = 0;
    while (b.pop(5, &id)) {
        last = id;
        count++;
    }
    EXPECT_EQ(count, 10u * OpenList::CHUNK_IDS);
    EXPECT_EQ(last, 0u);
    EXPECT_TRUE(a.empty(3));
}
