// The animation clocks of the tiles and the selection frame; the pictures they drive are
// drawn by the board.
#include "game/anim.h"

#include "game/gamestate.h"

// A tile clock wraps to 0 and drops what is left over, so every cycle starts on frame 0.
static void tick_tile(TileAnim* anim, int ms)
{
    anim->frame += anim->speed * (float)ms;
    if (anim->frame >= (float)anim->frames)
        anim->frame = 0;
}

void anim_tick(int ms)
{
    tick_tile(&game.arrow_anim, ms);
    tick_tile(&game.teleport_anim, ms);
}

void frame_anim_update(int ms)
{
    FrameAnim* once = &game.sframe_anim;
    FrameAnim* loop = &game.frame_anim;
    if (!game.sel_active) {
        once->frame = 0;
        loop->frame = 0;
        return;
    }
    // The one-shot animation rests at exactly its frame count: that tells the board to
    // draw the looping one from then on.
    if (once->frame != (float)once->frames) {
        once->frame += once->speed * (float)ms;
        if (once->frame >= (float)once->frames)
            once->frame = (float)once->frames;
        return;
    }
    loop->frame += loop->speed * (float)ms;
    if (loop->frame >= (float)loop->frames)
        loop->frame = 0;
}
