// The solved level's burst: every marble on the board bursts, one after another in
// random order, into fading fragments.
#pragma once

// Runs the burst to its end, or until the player skips it with a key or a tap (Tab saves a
// screenshot instead). Nothing while animations are off. quit_requested may be set on
// return. Called by the game loop in the pass after the level was solved.
void solved_sequence(void);

// Takes the marble of the given colour off map cell (x, y) and bursts it into fragments.
// Called by solved_sequence.
void explode_marble(int x, int y, int colour);

// Milliseconds since last_ticks (at least 1, waiting for the clock when none has passed),
// and last_ticks moved on. Called by the burst's and the results screen's frames.
int solved_frame_ms(void);
