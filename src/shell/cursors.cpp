// The mouse cursors' pictures and the two bit planes SDL builds a cursor from.
#include "shell/cursors.h"

#include <string.h>

// Drawn with '.' transparent, 'W' white and 'B' black; the other arrows are turned from up.
static const char* const up_rows[CURSOR_SIZE] = {
    ".......BB.......",
    "......BWWB......",
    "......BWWB......",
    ".....BWBBWB.....",
    ".....BWBBWB.....",
    "....BWBWWBWB....",
    "....BWBWWBWB....",
    "...BWBWWWWBWB...",
    "...BWBWWWWBWB...",
    "..BWBWWWWWWBWB..",
    "..BWBWWWWWWBWB..",
    ".BWBWWWWWWWWBWB.",
    ".BWBWWWWWWWWBWB.",
    "BWBBBBBBBBBBBBWB",
    "BWWWWWWWWWWWWWWB",
    "BBBBBBBBBBBBBBBB",
};

// Rows 7 and 8 and columns 7 and 8 are empty, so the hot spot at (8, 8) leaves the point under it
// visible.
static const char* const select_rows[CURSOR_SIZE] = {
    "BBBB........BBBB",
    "BWWWB......BWWWB",
    "BWWWWB....BWWWWB",
    "BWWWWWB..BWWWWWB",
    "BWWWWWB..BWWWWB.",
    ".BWWWWB..BWWWB..",
    "..BBBBB..BBBB...",
    "................",
    "................",
    "...BBBB..BBBB...",
    "..BWWWB..BWWWB..",
    ".BWWWWB..BWWWWB.",
    "BWWWWWB..BWWWWWB",
    "BWWWWB....BWWWWB",
    "BWWWB......BWWWB",
    "BBBB........BBBB",
};

static const char* const busy_rows[CURSOR_SIZE] = {
    "BBBBBBBBBBBBBBBB",
    "BWWWWWWWWWWWWWWB",
    "BWBBBBBBBBBBBBWB",
    ".BWB.......BBWB.",
    ".BWWBBB..BBWWWB.",
    "..BWWWWBBWWWWB..",
    "...BWWWWWWWWB...",
    "....BWWWWWWB....",
    "....BBWWWWBB....",
    "...BWWWWWWWWB...",
    "..BWBBWWWWBBWB..",
    ".BWB.BWWWWB.BWB.",
    ".BWBBWWWWWWBBWB.",
    "BWBBWWWWWWWWBBWB",
    "BWWWWWWWWWWWWWWB",
    "BBBBBBBBBBBBBBBB",
};

// Any character other than 'B' or 'W' counts as transparent. Each row needs its full 16
// characters: the compiler does not check their length, and the loop reads all 16 columns.
static void picture_from_rows(const char* const rows[CURSOR_SIZE], CursorPicture* out)
{
    for (int r = 0; r < CURSOR_SIZE; r++)
        for (int c = 0; c < CURSOR_SIZE; c++) {
            char ch = rows[r][c];
            out->px[r][c] = ch == 'B' ? CURSOR_BLACK : ch == 'W' ? CURSOR_WHITE : CURSOR_TRANSPARENT;
        }
}

// The derivations of the arrows: top to bottom, rows and columns exchanged, left to right.
static void cursor_mirror_rows(const CursorPicture* in, CursorPicture* out)
{
    // in and out must be different pictures: done in place, the upper rows would be overwritten
    // before the lower half copies them.
    for (int r = 0; r < CURSOR_SIZE; r++)
        memcpy(out->px[r], in->px[CURSOR_SIZE - 1 - r], CURSOR_SIZE);
}

// Row r becomes column r, so the tip in up's top row lands in the leftmost column: the black pixel
// at [0][7] moves to [7][0], and the arrow points left.
static void cursor_transpose(const CursorPicture* in, CursorPicture* out)
{
    for (int r = 0; r < CURSOR_SIZE; r++)
        for (int c = 0; c < CURSOR_SIZE; c++)
            out->px[r][c] = in->px[c][r];
}

// Turns left into right: the tip pixel at [7][0] moves to [7][15].
static void cursor_mirror_columns(const CursorPicture* in, CursorPicture* out)
{
    for (int r = 0; r < CURSOR_SIZE; r++)
        for (int c = 0; c < CURSOR_SIZE; c++)
            out->px[r][c] = in->px[r][CURSOR_SIZE - 1 - c];
}

void cursor_build_pictures(CursorPicture pictures[CURSOR_PICTURES])
{
    // The order matters: down and left are derived from up, and right from left, so each source
    // must be filled before it is used.
    picture_from_rows(up_rows, &pictures[CURSOR_PIC_UP]);
    cursor_mirror_rows(&pictures[CURSOR_PIC_UP], &pictures[CURSOR_PIC_DOWN]);
    cursor_transpose(&pictures[CURSOR_PIC_UP], &pictures[CURSOR_PIC_LEFT]);
    cursor_mirror_columns(&pictures[CURSOR_PIC_LEFT], &pictures[CURSOR_PIC_RIGHT]);
    picture_from_rows(select_rows, &pictures[CURSOR_PIC_SELECT]);
    picture_from_rows(busy_rows, &pictures[CURSOR_PIC_BUSY]);
}

void cursor_planes(const CursorPicture* picture, CursorPlanes* planes)
{
    // The loop only sets bits, so both planes have to start at zero.
    memset(planes, 0, sizeof(*planes));
    for (int r = 0; r < CURSOR_SIZE; r++)
        for (int c = 0; c < CURSOR_SIZE; c++) {
            // For row 1, column 9 this gives byte 1 * 2 + 1 = 3 and bit 0x80 >> 1 = 0x40. That
            // pixel is black in the up arrow, so 0x40 is set in both data[3] and mask[3].
            int byte = r * 2 + c / 8;
            Uint8 bit = (Uint8)(0x80 >> (c % 8));
            unsigned char v = picture->px[r][c];
            if (v == CURSOR_BLACK)
                planes->data[byte] |= bit;
            // White is the mask bit alone and transparent is neither bit. A data bit without its
            // mask bit never arises; SDL would take it as an inverted pixel.
            if (v == CURSOR_BLACK || v == CURSOR_WHITE)
                planes->mask[byte] |= bit;
        }
}

SDL_Cursor* cursor_create(const CursorPicture* picture)
{
    CursorPlanes planes;
    cursor_planes(picture, &planes);
    // SDL copies the planes, so they can live on the stack. The caller owns the cursor returned.
    return SDL_CreateCursor(planes.data, planes.mask, CURSOR_SIZE, CURSOR_SIZE, 8, 8);
}
