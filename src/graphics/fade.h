// Screen transitions: the picture fades to black, or rises out of black.
#pragma once

// Fades the shown picture to black (nine steps, 20 ms apart); nothing once a quit is asked.
void sdl_fade_out(void);

// Shows the picture already drawn into the screen surface by fading it in from black.
void sdl_fade_in(void);
