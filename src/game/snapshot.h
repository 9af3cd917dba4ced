// Screenshots: the screen saved as "snapshot_%i.bmp" in the current folder.
#pragma once

// Saves the screen under the next free number from game.snapshot_count on, never over an
// existing file, and counts past it; returns 1 when the file was written. The caller plays
// the click. Called by the game loop and the solved sequence on Tab.
int snapshot_save(void);
