// The list: refusals with their messages, flags, look-ups.
#include "base/dynlist.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "support/testutil.h"

namespace {

// A global, because the destroy callback receives nothing but the item.
int destroyed = 0;
void count_destroy(void* item)
{
    destroyed++;
    free(item);
}

int* new_int(int v)
{
    // From malloc, since both count_destroy and the list's own deletion release items with free.
    int* p = (int*)malloc(sizeof(int));
    *p = v;
    return p;
}

// Items in list order, walking the nodes as callers do.
std::vector<int> values(DynList* list)
{
    std::vector<int> out;
    // head and tail are nodes inside the list itself and hold no item, so the walk ends at the
    // address of tail, not at null.
    for (DynNode* n = list->head.next; n != &list->tail; n = n->next)
        out.push_back(*(int*)n->item);
    return out;
}

class DynListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        destroyed = 0;
        dl_init(&list, DL_AUTODELETE, count_destroy);
    }
    // Also runs after a test that cleared the list itself, so clearing an empty list must work.
    void TearDown() override { dl_clear(&list); }
    DynList list;
};

TEST_F(DynListTest, InsertAtEndsAndMiddle)
{
    // The list grows as 2, then 2 4, then 1 2 4, then 1 2 3 4: an index names the place the new
    // item will have.
    EXPECT_EQ(dl_insert(&list, 0, new_int(2)), 0);  // empty
    EXPECT_EQ(dl_insert(&list, 1, new_int(4)), 0);  // count appends
    EXPECT_EQ(dl_insert(&list, 0, new_int(1)), 0);  // 0 prepends
    EXPECT_EQ(dl_insert(&list, 2, new_int(3)), 0);
    EXPECT_EQ(values(&list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(list.head.prev, nullptr);
    EXPECT_EQ(list.tail.next, nullptr);
    EXPECT_EQ(list.tail.prev->item, dl_get(&list, 3));
}

// op is a plain function pointer, so the lambdas cannot capture anything; that is why the item
// they insert is a static.
struct Refusal {
    const char* what;
    int (*op)(DynList*);
    const char* message;
};

TEST_F(DynListTest, RefusalsPrintTheirMessageAndChangeNothing)
{
    static int keep = 7;
    const Refusal cases[] = {
        {"insert past count", [](DynList* l) { return dl_insert(l, 2, &keep); },
         "ERR: dl_insert: index 2 out of range...\n"},
        {"insert negative", [](DynList* l) { return dl_insert(l, -1, &keep); },
         "ERR: dl_insert: index -1 out of range...\n"},
        {"insert null", [](DynList* l) { return dl_insert(l, 0, nullptr); },
         "ERR: dl_insert: item is NULL...\n"},
        {"delete null", [](DynList* l) { return dl_delete(l, nullptr); },
         "ERR: dl_delete: entry is NULL...\n"},
        {"delete head", [](DynList* l) { return dl_delete(l, &l->head); },
         "ERR: dl_delete: trying to delete hd or tl..\n"},
        {"delete tail", [](DynList* l) { return dl_delete(l, &l->tail); },
         "ERR: dl_delete: trying to delete hd or tl..\n"},
        {"delete_at count", [](DynList* l) { return dl_delete_at(l, 1); },
         "ERR: dl_delete: index 1 out of range...\n"},
        {"delete_at negative", [](DynList* l) { return dl_delete_at(l, -1); },
         "ERR: dl_delete: index -1 out of range...\n"},
        {"get count", [](DynList* l) { return dl_get(l, 1) ? 0 : 1; },
         "ERR: dl_get: index 1 out of range...\n"},
        {"GetE null", [](DynList* l) { return DL_GetE(l, nullptr) ? 0 : 1; },
         "ERR: DL_GetE: item is NULL...\n"},
    };
    // With one item, index 1 is already out of range for dl_get and dl_delete_at, but dl_insert
    // accepts it as an append and refuses only from 2.
    dl_insert(&list, 0, new_int(5));
    for (const Refusal& c : cases) {
        int result = 0;
        Captured out = capture([&] { result = c.op(&list); });
        EXPECT_EQ(result, 1) << c.what;
        EXPECT_EQ(out.err, c.message) << c.what;
        EXPECT_EQ(out.out, "") << c.what;
        // Every refusal leaves the single 5 in place, so one list can serve all the cases in turn.
        EXPECT_EQ(values(&list), std::vector<int>{5}) << c.what;
    }
    EXPECT_EQ(destroyed, 0);
}

TEST_F(DynListTest, EmptyListRefusals)
{
    static int probe = 1;
    Captured out = capture([&] {
        // In an empty list head.next is the tail, and the message expected first shows that
        // emptiness is checked before the test for head or tail.
        EXPECT_EQ(dl_delete(&list, list.head.next), 1);  // the tail, but the list is empty
        EXPECT_EQ(dl_delete_at(&list, 0), 1);
        EXPECT_EQ(dl_get(&list, 3), nullptr);
        EXPECT_EQ(DL_GetE(&list, &probe), nullptr);
    });
    EXPECT_EQ(out.err,
              "ERR: dl_delete: list is empty...\n"
              "ERR: dl_delete: index 0 out of range...\n"
              "ERR: dl_get: index 3 out of range...\n"
              "ERR: DL_GetE: list is empty...\n");
}

TEST(DynListFlags, DeletionByFlags)
{
    // 0: items survive; 1: through destroy; 3: freed, destroy never called.
    struct {
        int flags;
        int expect_destroyed;
    } cases[] = {{0, 0}, {DL_AUTODELETE, 2}, {DL_AUTODELETE | DL_NOCALLBACK, 0}};
    for (auto& c : cases) {
        // No fixture here, so the counter is reset for each row.
        destroyed = 0;
        DynList list;
        dl_init(&list, c.flags, count_destroy);
        int* a = new_int(1);
        int* b = new_int(2);
        dl_insert(&list, 0, a);
        dl_insert(&list, 1, b);
        EXPECT_EQ(dl_delete_at(&list, 0), 0);
        // The first deletion moved b to the front, so head.next is now its node. The two calls
        // cover deletion by index and by node.
        EXPECT_EQ(dl_delete(&list, list.head.next), 0);
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.head.next, &list.tail);
        EXPECT_EQ(list.tail.prev, &list.head);
        EXPECT_EQ(destroyed, c.expect_destroyed) << "flags " << c.flags;
        // Only without flags do a and b still belong to the test; in the other rows the list has
        // released them, and freeing again would be a double free.
        if (c.flags == 0) {
            free(a);
            free(b);
        }
    }
}

TEST(DynListFlags, MissingDestructorUnlinksButFails)
{
    DynList list;
    dl_init(&list, DL_AUTODELETE, nullptr);
    // The item lives on the stack, so a list that fell back to free would crash here. The node
    // goes away although the call returns 1.
    int item = 3;
    dl_insert(&list, 0, &item);
    int result = 0;
    Captured out = capture([&] { result = dl_delete_at(&list, 0); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out.err, "ERR: dl_delete: no destroy callback installed...\n");
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head.next, &list.tail);
    EXPECT_EQ(item, 3);  // left alone
}

TEST_F(DynListTest, GetEComparesPointers)
{
    int* a = new_int(9);
    dl_insert(&list, 0, new_int(8));
    dl_insert(&list, 1, a);
    DynNode* node = DL_GetE(&list, a);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->item, a);
    EXPECT_EQ(node, list.tail.prev);

    // Equal contents are not enough: the look-up goes by address, and the message prints that
    // address in hexadecimal.
    int copy = 9;  // equal contents, another pointer
    Captured out = capture([&] { EXPECT_EQ(DL_GetE(&list, &copy), nullptr); });
    char expected[128];
    snprintf(expected, sizeof(expected), "ERR: DL_GetE: list does not contain item 0x%lx...\n",
             (unsigned long)(uintptr_t)&copy);
    EXPECT_EQ(out.err, expected);
}

TEST_F(DynListTest, ClearDestroysEveryItem)
{
    for (int i = 0; i < 5; i++)
        dl_insert(&list, i, new_int(i));
    dl_clear(&list);
    EXPECT_EQ(destroyed, 5);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head.next, &list.tail);
}

}  // namespace

TEST_F(DynListTest, InsertsAndReadsFromTheTailEndKeepTheOrder)
{
    // Positions in the back half are reached from the tail.
    DynList big;
    // With DL_NOCALLBACK the list frees the items itself, so no destroy function is needed.
    dl_init(&big, DL_AUTODELETE | DL_NOCALLBACK, NULL);
    const int n = 2001;
    // Appending i at index i makes every value equal to its index, which the reads below rely on.
    for (int i = 0; i < n; i++)
        ASSERT_EQ(dl_insert(&big, big.count, new_int(i)), 0);
    // i % 3 runs through 0, 1 and 2, so the reads hit indexes 2000, 1999 and 1998 again and again.
    for (int i = 0; i < n; i += 7)
        ASSERT_EQ(*(int*)dl_get(&big, n - 1 - (i % 3)), n - 1 - (i % 3));
    // Inserting just before the end keeps the order.
    ASSERT_EQ(dl_insert(&big, n - 1, new_int(-1)), 0);
    // The new -1 takes index 2000 and pushes the old last value to 2001, while 1999 stays where it
    // was.
    EXPECT_EQ(*(int*)dl_get(&big, n - 1), -1);
    EXPECT_EQ(*(int*)dl_get(&big, n), n - 1);
    EXPECT_EQ(*(int*)dl_get(&big, n - 2), n - 2);
    int expect = 0;
    // tail.prev holds 2000 and the node before it holds -1, so the walk stops after checking 0 to
    // 1999.
    for (DynNode* node = big.head.next; node != big.tail.prev->prev; node = node->next)
        ASSERT_EQ(*(int*)node->item, expect++);
    // The fixture clears only its own list, so this one has to be cleared by hand.
    dl_clear(&big);
}
