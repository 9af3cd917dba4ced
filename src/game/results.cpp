// The results screen.
#include "game/results.h"

void results_show(float, float) {}
void results_draw_number(int, int, int) {}
