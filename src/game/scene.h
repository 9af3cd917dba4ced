// What the game screen shows of the moving things, and the drawing of what changed: each
// pass compares every moving picture with what it showed in the pass before, and puts
// back from background and draws again only where something differs.
#pragma once

// Set: every pass draws the whole screen again from background, as if everything had
// changed. The tests compare the change-only drawing with it; the benchmarks time both.
extern bool scene_full_redraw;

// Forgets what was drawn: the screen now shows background and nothing over it. Called by
// the game loop after every level set-up.
void scene_reset(void);

// Draws what changed since the last pass (marble, selection frame, animated tiles and
// the marbles on them, changed map cells, the time and status lines, fragments, banner)
// together with whatever lies under and over it, and leaves exactly those areas in the
// update queue; a pass in which nothing changed draws and queues nothing. Called by the
// game loop once per pass, before it flushes.
void scene_draw(void);
