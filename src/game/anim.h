// The animation clocks: the tiles' frames and the selection frame's two animations.
#pragma once

// Advances the arrow and teleport clocks by ms milliseconds; a clock that reaches its
// frame count starts again at 0. Called by the game loop and the solved sequence.
void anim_tick(int ms);

// Advances the selection frame by ms milliseconds: the one-shot animation up to its end,
// then the looping one; both rest at 0 while no marble is selected. Called by the game loop.
void frame_anim_update(int ms);
