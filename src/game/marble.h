// The selected marble in play: selecting it, its legs across the board, what its stops
// do, taking a move back, and the pointer's cursor. The rules themselves are rules.h;
// this adds the drawing, the cursors and the sounds.
#pragma once

// Sets legal_dirs for a marble resting at cell (x, y).
void marble_check_dirs(int x, int y);

// Selects the marble in the cell under pixel (px, py), putting back the one selected
// before. Called by the game loop on a left release while pointer_action is PTR_SELECT.
void marble_select(int px, int py);

// Puts the selected marble back into the map and drops the selection. Called by the game
// loop on a release of another button while the marble rests.
void marble_deselect(void);

// Starts a leg in the direction pointer_action - 2 (nothing unless it is PTR_UP..PTR_LEFT).
// Called by the game loop for a move, and here for the legs after arrows and teleports.
void marble_start_move(void);

// Advances the moving marble by dt milliseconds (at least 1). False only when a
// moves-limited level ran out of moves without the figure: the loop restarts the level.
bool marble_update(int dt);

// Sets the marble on the end of its leg, ends the leg and checks the figure.
void marble_stop(void);

// Shows what the rule book says the stop that ended the leg does: the crumbling wall's
// hit, or the next leg after an arrow or teleport.
void marble_handle_stop(void);

// Sends the selected marble back to where its last move began, giving back the moves in
// a moves-limited set. Called by the game loop after a released undo key.
void marble_undo(void);

// Shows the cursor for the pointer at pixel (px, py) and sets pointer_action. Called by
// the game loop on every pointer motion, and here whenever a leg ends.
void pointer_update(int px, int py);

// Sets level_solved when the marbles on the map form the figure.
void figure_check(void);
