// The results screen of a first solution: the darkened board with the level and move
// bonuses counting down into the total score.
#pragma once

// Shows the bonuses counting into the profile's total score, with a tick every 50 points;
// returns once a key or a mouse button is released. A quit event sets quit_requested and
// the screen waits on. Called through the limits' solved handling.
void results_show(float level_bonus, float move_bonus);

// Writes value ("%i") with font_small at (x, y) in the font's current alignment and
// queues the rectangle of a right-aligned number there. Called by results_show.
void results_draw_number(int x, int y, int value);
