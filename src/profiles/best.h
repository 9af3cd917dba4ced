// The best-profiles table: the ten highest total scores over the title screen.
#pragma once

#include <stdint.h>

enum { BEST_MAX_ROWS = 10 };

// One row of the table, copied from a profile.
struct BestRow {
    char name[12];
    int32_t solved;   // levels_solved
    int32_t score;    // total_score
    int32_t average;  // limit_average, truncated; kept, not shown
};

// Fills rows with the best min(profiles, 10) profiles, highest score first; among equal
// scores the later profile ranks higher. Returns the number of rows.
int prf_rank_best(BestRow rows[BEST_MAX_ROWS]);

// Draws the heading and the rows onto the screen with the menu font (nothing is updated).
void prf_draw_best(const BestRow* rows, int count);

// Shows the table until a key or button is released (or a quit is asked), then puts the
// menu screen back as it was. Called by the menu loop for "Best Profiles".
void prf_show_best(void);
