// Screenshots.
#include "game/snapshot.h"

int snapshot_save(void) { return 0; }
