// Doubly linked list with sentinels, item count and deletion flags.
#include "base/dynlist.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

// Keeps item pointers in malloc'd nodes strung between two sentinels that live inside the DynList
// itself, so linking and unlinking need no case for an empty list or an end. The list must be
// initialised before any other call, and not moved in memory afterwards, because the end nodes
// point at its own head and tail. Deletions first unlink the node, then let the flags decide what
// happens to the item.
void dl_init(DynList* list, int flags, void (*destroy)(void* item))
{
    list->flags = flags;
    list->count = 0;
    list->destroy = destroy;
    list->head.prev = NULL;
    list->head.item = NULL;
    list->head.next = &list->tail;
    list->tail.next = NULL;
    list->tail.item = NULL;
    list->tail.prev = &list->head;
}

int dl_insert(DynList* list, int index, void* item)
{
    // The unsigned cast turns a negative index into a huge one, so one comparison refuses both
    // ends; index equal to count is allowed and appends.
    if ((unsigned)index > (unsigned)list->count) {
        fprintf(stderr, "ERR: dl_insert: index %i out of range...\n", index);
        return 1;
    }
    if (!item) {
        fprintf(stderr, "ERR: dl_insert: item is NULL...\n");
        return 1;
    }
    // Walk from the nearer end: appending (the loaders' case) costs O(1).
    DynNode* at;
    // at becomes the node the new one will follow. With count 5, index 4 steps back once from
    // position 4 to 3, and index 1 steps once from head to position 0.
    if (index > list->count / 2) {
        at = list->tail.prev;
        for (int i = list->count; i > index; i--)
            at = at->prev;
    } else {
        at = &list->head;
        for (int i = 0; i < index; i++)
            at = at->next;
    }
    DynNode* node = (DynNode*)malloc(sizeof(DynNode));
    if (!node) {
        fprintf(stderr, "ERR: dl_insert: out of memory...\n");
        return 1;
    }
    node->item = item;
    node->prev = at;
    node->next = at->next;
    // The old successor is reached through at->next, so this must come before at->next is
    // overwritten.
    at->next->prev = node;
    at->next = node;
    list->count++;
    return 0;
}

// Destroys an unlinked node's item by the list's flags and frees the node.
static int destroy_node(DynList* list, DynNode* node)
{
    int result = 0;
    if (list->flags & DL_AUTODELETE) {
        // This flag is tested before the callback, so a destructor given to dl_init is ignored
        // when both flags are set.
        if (list->flags & DL_NOCALLBACK) {
            free(node->item);
        } else if (!list->destroy) {
            fprintf(stderr, "ERR: dl_delete: no destroy callback installed...\n");
            result = 1;
        } else {
            list->destroy(node->item);
        }
    }
    free(node);
    return result;
}

static void unlink_node(DynList* list, DynNode* node)
{
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = NULL;
    node->prev = NULL;
    list->count--;
}

int dl_delete(DynList* list, DynNode* node)
{
    if (!node) {
        fprintf(stderr, "ERR: dl_delete: entry is NULL...\n");
        return 1;
    }
    if (list->count == 0) {
        fprintf(stderr, "ERR: dl_delete: list is empty...\n");
        return 1;
    }
    // The sentinels are part of the DynList, not malloc'd, so they must never reach free.
    if (node == &list->head || node == &list->tail) {
        fprintf(stderr, "ERR: dl_delete: trying to delete hd or tl..\n");
        return 1;
    }
    unlink_node(list, node);
    return destroy_node(list, node);
}

// Node at position index; the caller has checked the range.
static DynNode* node_at(DynList* list, int index)
{
    DynNode* node;
    // With count 5, index 3 starts at position 4 and steps back once.
    if (index >= list->count / 2) {
        node = list->tail.prev;
        for (int i = list->count - 1; i > index; i--)
            node = node->prev;
    } else {
        node = list->head.next;
        for (int i = 0; i < index; i++)
            node = node->next;
    }
    return node;
}

int dl_delete_at(DynList* list, int index)
{
    if ((unsigned)index >= (unsigned)list->count) {
        fprintf(stderr, "ERR: dl_delete: index %i out of range...\n", index);
        return 1;
    }
    DynNode* node = node_at(list, index);
    unlink_node(list, node);
    return destroy_node(list, node);
}

void* dl_get(DynList* list, int index)
{
    if ((unsigned)index >= (unsigned)list->count) {
        fprintf(stderr, "ERR: dl_get: index %i out of range...\n", index);
        return NULL;
    }
    return node_at(list, index)->item;
}

DynNode* DL_GetE(DynList* list, void* item)
{
    if (!item) {
        fprintf(stderr, "ERR: DL_GetE: item is NULL...\n");
        return NULL;
    }
    if (list->count == 0) {
        fprintf(stderr, "ERR: DL_GetE: list is empty...\n");
        return NULL;
    }
    // Of duplicates, the node nearest the head is returned.
    for (DynNode* node = list->head.next; node != &list->tail; node = node->next)
        if (node->item == item)
            return node;
    fprintf(stderr, "ERR: DL_GetE: list does not contain item 0x%lx...\n",
            (unsigned long)(uintptr_t)item);
    return NULL;
}

void dl_clear(DynList* list)
{
    DynNode* node = list->head.next;
    while (node != &list->tail) {
        // dl_delete frees the node, so its successor is read beforehand.
        DynNode* next = node->next;
        dl_delete(list, node);
        node = next;
    }
}
