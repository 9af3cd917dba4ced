// The game's questions: pause, quit, restart, a jump to another level, and the check of a
// level set that did not load completely. Each blocks until it is answered, and the time
// it takes is never charged to the level.
#pragma once

struct LevelSet;

// "Game paused" until P is released or the window is closed; the F key flips full
// screen meanwhile. The game picture comes back as it was. Called by the game loop.
void dialog_pause(void);

// "Do you really want to quit? (y/n)". True: leave the game (the screen stays black).
// Called by the game loop on a released Escape or F4.
bool dialog_quit(void);

// "Do you really want to restart? (y/n)". True: set the level up again (the screen is
// faded out and stays black). Called by the game loop on a released R.
bool dialog_restart(void);

// Asks whether to leave the current level for jump_level of jump_chapter. True: set that
// level up (the screen is faded out and stays black). Called by the game loop when the
// panel's level grid reports a tapped level.
bool dialog_jump(void);

// Before a game: 1 when the level set may be played. A set that cannot be played (no
// set, or no chapters) is announced until a key or a tap; a set with errors is played
// when the player answers yes. Called by game_start.
int dialog_levelset_check(const LevelSet* set);
