// The solved level's burst.
#include "game/solved.h"

void solved_sequence(void) {}
void explode_marble(int, int, int) {}
