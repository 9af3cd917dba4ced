// The animation clocks of the tiles and the selection frame.
#include "game/anim.h"

void anim_tick(int) {}
void frame_anim_update(int) {}
