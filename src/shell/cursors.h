// The mouse cursors' pictures and the two bit planes SDL builds a cursor from.
#pragma once

#include <SDL.h>

enum {
    CURSOR_SIZE = 16,                        // pixels each way; the hot spot is the centre
    CURSOR_PLANE_BYTES = CURSOR_SIZE * 2,    // 2 bytes per row
    CURSOR_TRANSPARENT = 0,
    CURSOR_WHITE = 1,
    CURSOR_BLACK = 2,
};

// The six drawn or derived pictures, in the order their cursors are made.
enum {
    CURSOR_PIC_UP = 0,
    CURSOR_PIC_DOWN,
    CURSOR_PIC_RIGHT,
    CURSOR_PIC_LEFT,
    CURSOR_PIC_SELECT,
    CURSOR_PIC_BUSY,
    CURSOR_PICTURES
};

// 16 rows of 16 pixel values, CURSOR_TRANSPARENT / WHITE / BLACK.
struct CursorPicture {
    unsigned char px[CURSOR_SIZE][CURSOR_SIZE];  // [row][column]
};

// SDL's form: the leftmost pixel in the most significant bit of each row's first byte.
struct CursorPlanes {
    Uint8 data[CURSOR_PLANE_BYTES];  // 1 for every black pixel
    Uint8 mask[CURSOR_PLANE_BYTES];  // 1 for every white or black pixel
};

// Fills all six pictures: up, select and busy as drawn, the other arrows turned from up.
void cursor_build_pictures(CursorPicture pictures[CURSOR_PICTURES]);

// The two bit planes of a picture.
void cursor_planes(const CursorPicture* picture, CursorPlanes* planes);

// A 16 x 16 SDL cursor with its hot spot at (8, 8); null when SDL refuses.
SDL_Cursor* cursor_create(const CursorPicture* picture);
