// Bounded text copies.
#include "base/text.h"

#include <stdlib.h>

#include <string.h>

// Cuts text to fit its field and releases name lists.
int text_copy(char* dst, size_t size, const char* src)
{
    if (size == 0)
        return 1;
    size_t len = strlen(src);
    int cut = len >= size;
    if (cut)
        len = size - 1;
    // memmove, unlike memcpy, permits src and dst to overlap, as when a field is shortened in
    // place.
    memmove(dst, src, len);
    dst[len] = 0;
    return cut;
}

void text_list_free(char*** list, int* count)
{
    if (*list)
        for (int i = 0; i < *count; i++)
            free((*list)[i]);
    free(*list);
    *list = NULL;
    *count = 0;
}
