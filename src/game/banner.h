// The chapter banner over the board: the chapter's name and author fading in and out.
#pragma once

// Starts the banner of the current chapter, invisible, about to fade in. Called by level
// set-up when the chapter changes.
void banner_start(void);

// Restores the screen under the banner while it is running (nothing is queued: the draw
// queues the same rectangle). Called by the game loop.
void banner_erase(void);

// Draws the banner at its transparency level while it is running and queues it. Called by
// the game loop.
void banner_draw(void);

// Advances the banner by ms milliseconds: fading in, holding, fading out, done. Called by
// the game loop.
void banner_update(int ms);
