// A level's allowance of time or moves: setting it up, charging the clock with its
// alarm, and scoring a first solution into the profile.
#pragma once

// Turns the file limit copied into the working level into the allowance (milliseconds or
// moves) for the difficulty and chapter. Called by level set-up once the level is drawn.
void limits_level_start(void);

// Charges dt milliseconds to a time-limited level, sounding the alarm at each change of
// the whole seconds while 30 or fewer are left. Returns the rule book's CLOCK_* bits:
// CLOCK_OUT means the time ran out and the loop restarts the level. Nothing happens in a
// moves-limited set. Called by the game loop every pass.
int limits_clock_charge(int dt);

// The solved handling after the solved sequence: unless the profile solved this level
// before, works out the bonuses, shows them through show_results (the results screen;
// null shows nothing) while the profile still holds its old total, then records the
// solution. Returns whether the level scored. Called by the game loop once per solved
// level, before it moves on to the next level.
bool limits_level_solved(void (*show_results)(float level_bonus, float move_bonus));

// The whole solved handling: the burst of the marbles, then, for a first solution only,
// the results screen and the record of the solution. Returns whether the level scored.
// Called by the game loop in the first pass after the figure was formed.
bool limits_solved(void);
