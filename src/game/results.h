// The results screen of a first solution: the darkened board with the level and move
// bonuses counting down into the total score.
#pragma once

// The numbers while they count: the bonuses run down at one point per millisecond each and
// the total runs up by as much, until it reaches the final total.
struct ResultsCount {
    float level_bonus, move_bonus;
    float total;      // the total shown
    int final_total;  // the total before this level plus both bonuses
    int ticks;        // whole fifties of the total shown in the previous frame
};

// Sets the count up from the profile's total before this level. Called by results_show
// (and by tests).
void results_count_start(ResultsCount* count, float level_bonus, float move_bonus, int total);

// Counts ms milliseconds on; returns true when the total passed into another fifty, which
// sounds one tick. Called by results_show every frame (and by tests).
bool results_count_step(ResultsCount* count, int ms);

// Whether both bonuses are used up and the total shows its final value.
bool results_count_done(const ResultsCount* count);

// Shows the bonuses counting into the profile's total score, with a tick every 50 points;
// returns once a key or a mouse button is released. A quit event sets quit_requested and
// the screen waits on. Called through the limits' solved handling.
void results_show(float level_bonus, float move_bonus);

// Writes value ("%i") with font_small at (x, y) in the font's current alignment and
// queues the rectangle of a right-aligned number there. Called by results_show.
void results_draw_number(int x, int y, int value);
