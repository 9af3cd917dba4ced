// Board drawing: map cells into the background picture, the selected marble going back
// into the map, the selection frame's erasing, and the burst of a breaking wall.
#pragma once

// Draws map cell (x, y) of the working level into background (not on the screen).
// Called by level set-up for every cell and by the marble code whenever a cell changes.
void board_draw_cell(int x, int y);

// Puts the selected marble back into the map at the cell of its pixel position and draws
// it there, in background and on the screen. Called on deselection, on selecting another
// marble and by the solved sequence.
void board_put_marble(void);

// Restores the screen under the selection frame from background and queues it.
void board_erase_frame(void);

// Bursts the crumbling wall whose cell has its top-left pixel at (x, y) into 64 fragments
// flying on in the marble's direction dir. Nothing while animations are off.
void explode_crumble(int x, int y, int dir);
