// The game's state record and its start values.
#include "game/gamestate.h"

#include <string.h>

#include "leveldata/levelset.h"

// Holds the single state record, gives it its start values and answers map questions from it.
// Pixel-to-cell results depend on board_x and board_y, and the bounds test on level, so both
// follow the level currently set up.
GameState game;  // the one running game

static void set_tile_anim(TileAnim* anim)
{
    anim->frames = 4;
    // At 0.008 frames per millisecond, the 4 frames last 500 ms.
    anim->speed = 0.008f;
    anim->frame = 0;
    anim->w = cell_w;
    anim->h = cell_h;
}

static void set_frame_anim(FrameAnim* anim)
{
    anim->frames = 4;
    anim->speed = 0.02f;
    anim->frame = 0;
    anim->w = 40;
    anim->h = 40;
}

bool game_in_map(int x, int y)
{
    const Level* level = game.level;
    return level && x >= 0 && y >= 0 && x < level->map_w && y < level->map_h &&
           x < MAP_MAX_W && y < MAP_MAX_H;
}

int game_cell_x(float px)
{
    return (int)((px - (float)game.board_x) / (float)cell_w);
}

int game_cell_y(float py)
{
    return (int)((py - (float)game.board_y) / (float)cell_h);
}

void game_state_start_values(void)
{
    // Clears pointers without freeing them, so background, level and anim_tiles must own nothing
    // by now.
    memset(&game, 0, sizeof(game));
    game.background = NULL;
    game.level = NULL;
    game.marble_speed = (float)MARBLE_SPEED_NUM / (float)MARBLE_SPEED_DEN;
    game.roll_frames = 4;
    game.roll_speed = 0.024f;
    game.roll_frame = 0;
    set_frame_anim(&game.frame_anim);
    set_frame_anim(&game.sframe_anim);
    set_tile_anim(&game.arrow_anim);
    set_tile_anim(&game.teleport_anim);
    // Zero would name a real cell, hence -1.
    game.undo_x = -1;
    game.undo_y = -1;
    game.stop_kind = 0;
    game.skip_move = false;
    game.banner_fade_in = 0.1f;
    game.banner_fade_out = 0.1f;
    game.banner_hold = 3000;
    game.snapshot_count = 0;
}
