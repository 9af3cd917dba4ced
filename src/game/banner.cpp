// The chapter banner.
#include "game/banner.h"

void banner_start(void) {}
void banner_erase(void) {}
void banner_draw(void) {}
void banner_update(int) {}
