// The info panel.
#include "game/panel.h"

void panel_draw_static(void) {}
void panel_draw_time(void) {}
void panel_erase_time(void) {}
void panel_erase_status(void) {}
void panel_draw_status(void) {}
int panel_hover(void) { return 0; }
