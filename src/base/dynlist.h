// The one container of the game: a doubly linked list of item pointers with sentinels.
#pragma once

enum {
    DL_AUTODELETE = 1,  // deleting a node also destroys its item
    DL_NOCALLBACK = 2,  // with DL_AUTODELETE: the item is a plain memory block, freed
};

struct DynNode {
    DynNode* next;  // following node; null only in the tail sentinel
    DynNode* prev;  // preceding node; null only in the head sentinel
    void* item;     // the item; null in the sentinels
};

struct DynList {
    int flags;                  // DL_AUTODELETE, DL_NOCALLBACK
    int count;                  // item nodes, sentinels not counted
    DynNode head;               // head.next is the first item node, or &tail
    DynNode tail;               // tail.prev is the last item node, or &head
    void (*destroy)(void* item);  // item destructor for flags 1; may be absent
};

// Makes the list empty with the given deletion flags and destructor.
void dl_init(DynList* list, int flags, void (*destroy)(void* item));

// Inserts item so that it becomes position index (0..count). 0 done, 1 refused.
int dl_insert(DynList* list, int index, void* item);

// Unlinks and frees node, destroying its item by the flags. 0 done, 1 refused.
int dl_delete(DynList* list, DynNode* node);

// The same for the node at position index (0..count-1).
int dl_delete_at(DynList* list, int index);

// Item at position index, or null (with a message) when out of range.
void* dl_get(DynList* list, int index);

// Node holding item (compared by pointer), or null with a message.
DynNode* DL_GetE(DynList* list, void* item);

// Deletes every item node from first to last.
void dl_clear(DynList* list);
