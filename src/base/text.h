// Bounded text copies for the fixed-size text fields of the game's records.
#pragma once

#include <stddef.h>

// Copies at most size - 1 bytes of src into dst and always terminates it.
// Returns 1 when src had to be cut, else 0. Used wherever a field is filled.
int text_copy(char* dst, size_t size, const char* src);

// Frees a list of count texts made with malloc, and the list; sets both to empty.
// Used for the menus' copies of the level-set and profile names.
void text_list_free(char*** list, int* count);
