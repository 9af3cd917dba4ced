// Game start and level set-up.
#include "game/setup.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>

#include "base/dynlist.h"
#include "core/globals.h"
#include "game/banner.h"
#include "game/board.h"
#include "game/dialog.h"
#include "game/gamestate.h"
#include "game/limits.h"
#include "game/particles.h"
#include "graphics/fade.h"
#include "graphics/surface.h"
#include "leveldata/gfxset.h"
#include "leveldata/levelset.h"
#include "menu/manager.h"
#include "profiles/profile.h"
#include "profiles/progress.h"
#include "shell/config.h"
#include "shell/resources.h"
#include "shell/video.h"

// The greatest total score of all profiles, 0 when none is above 0.
static int best_total_score(void)
{
    int best = 0;
    // The list ends at the address of its tail node, not at NULL, so with no profiles head.next is
    // already the tail and the result stays 0.
    for (DynNode* n = profiles.head.next; n != &profiles.tail; n = n->next) {
        const Profile* p = (const Profile*)n->item;
        if (p->total_score > best)
            best = p->total_score;
    }
    return best;
}

// Returns 1 once the first level of the first chapter is set up, 0 when the level set is refused
// or there is no player. Both checks come before anything in game is written, so a refused start
// leaves the previous state as it was.
int game_start(void)
{
    LevelSet* set = (LevelSet*)dl_get(&levelset_list, Config.levelset_index);
    if (!dialog_levelset_check(set)) {
        MM_Shw(1);
        return 0;
    }
    Profile* profile = (Profile*)dl_get(&profiles, Config.profile_index);
    SetInfo* info = profile ? prf_get_set(profile, set) : NULL;
    if (!info) {
        // No player to record the progress of (the message is out already).
        MM_Shw(1);
        return 0;
    }
    game.level_set = set;
    game.profile = profile;
    game.set_info = info;

    if (Config.dim_effect)
        sdl_fade_out();
    sdl_setvideomode(screen_w, screen_h, 16, Config.fullscreen ? SDL_FULLSCREEN : 0);
    // A second start in the same run still holds the surface of the first one; it is freed here
    // before its pointer is overwritten.
    if (game.background)
        SDL_FreeSurface(game.background);
    game.background = ssur_create(screen_w, screen_h, 0);
    SDL_SetColorKey(game.background, 0, 0);  // its black is picture, not see-through
    game.high_score = best_total_score();
    // No chapter has the index -1, so the set-up below starts the banner even when the last game
    // also ended in chapter 0.
    game.banner_chapter = -1;
    game_level_init(0, 0);
    return 1;
}

// Centres the board in the width left of the panel and in the full height. With a screen 640 wide,
// cells of 20, 15 columns and a panel of 140, x is (640 - 300 - 140) / 2 = 100.
void game_board_origin(int map_w, int map_h, int* x, int* y)
{
    *x = (screen_w - cell_w * map_w - panel_w) / 2;
    *y = (screen_h - cell_h * map_h) / 2;
}

// Indexes outside the set return before anything changes, so the current level stays in place.
// scene_reset must run after this, since it copies the map and indexes the animated tiles prepared
// here.
void game_level_init(int c, int l)
{
    const LevelSet* set = game.level_set;
    if (!set || !set->chapters || c < 0 || c >= set->chapter_count || l < 0 ||
        l >= set->level_count)
        return;
    const Chapter& chapter = set->chapters[c];

    // Compared before banner_chapter is overwritten below; moving on within a chapter, or
    // replaying a level, does not start the banner again.
    if (game.banner_chapter == -1 || game.banner_chapter != c)  // 1.
        banner_start();
    game.banner_chapter = c;                                     // 2.
    game.chapter_id = c;
    game.level_id = l;
    game.level_solved = false;
    if (game.set_info)
        set_open_chapter(game.set_info, c);

    free(game.level);                                            // 3.
    game.level = (Level*)malloc(sizeof(Level));
    if (!game.level) {
        fprintf(stderr, "ERR: game_level_init: not enough memory for the level...\n");
        exit(1);
    }
    // Play works on this copy, so the level in the set keeps its starting map and the same level
    // can be set up again from it.
    memcpy(game.level, &chapter.levels[l], sizeof(Level));

    game.gfx = gfxset_choose(chapter.gfx_set);                   // 4.
    game_board_origin(game.level->map_w, game.level->map_h, &game.board_x, &game.board_y);
    board_draw_background();                                     // 6.
    game_collect_anim_tiles();                                   // 7.

    if (screen && game.background) {                             // 8.
        ssur_dest(screen, 0, 0, screen_w, screen_h);
        ssur_source(game.background, 0, 0);
        ssur_blit();
        if (Config.dim_effect)
            sdl_fade_in();
        else
            SDL_UpdateRect(screen, 0, 0, 0, 0);
    }

    // 9. The clock starts after the fade-in, so the fade is not charged to the level.
    last_ticks = (int)SDL_GetTicks();
    game.moving = false;
    game.sel_active = false;
    game.skip_move = false;
    game.stop_kind = 0;
    game.sframe_anim.frame = 0;
    game.frame_anim.frame = 0;
    // -1 lies outside the map, so no cell counts as selected or as an undo position.
    game.sel_x = game.sel_y = -1;
    game.undo_x = game.undo_y = -1;
    memset(game.button_released, 0, sizeof(game.button_released));

    limits_level_start();  // 10. after the picture, which does not show the allowance

    game.play_ms = 0;      // 11.
    game.pointer_action = PTR_NONE;
    if (cursor_default)
        SDL_SetCursor(cursor_default);

    particles_clear();     // 12.
}

// Lists the tiles column by column, the order in which the scene redraws them; the scene also
// refers to a tile by its index here, so a rebuilt list needs a scene_reset.
void game_collect_anim_tiles(void)
{
    free(game.anim_tiles);
    game.anim_tiles = NULL;
    game.anim_tile_count = 0;
    const Level* level = game.level;
    if (!level || level->map_w <= 0 || level->map_h <= 0)
        return;
    // Room for every cell of the map, so the loop needs no bounds check: a 20 by 10 map gets 200
    // entries, however few are used.
    game.anim_tiles = (AnimTile*)malloc(sizeof(AnimTile) * (size_t)(level->map_w * level->map_h));
    if (!game.anim_tiles) {
        fprintf(stderr, "ERR: game_collect_anim_tiles: not enough memory...\n");
        exit(1);
    }
    for (int x = 0; x < level->map_w; x++) {
        for (int y = 0; y < level->map_h; y++) {
            int tile = level->map[x][y].tile;
            TileAnim* anim = NULL;
            // Both range tests rely on the order of the tile constants; a constant added between
            // the ends would be animated too. Entries point to the shared animation, so all tiles
            // of one kind step together.
            if (tile >= TILE_ONEWAY_UP && tile <= TILE_ARROW_RIGHT)
                anim = &game.arrow_anim;
            else if (tile >= TILE_TELEPORT_0 && tile <= TILE_TELEPORT_3)
                anim = &game.teleport_anim;
            if (anim)
                game.anim_tiles[game.anim_tile_count++] = {x, y, tile, anim};
        }
    }
}

// Pointers are cleared after freeing, so a second call or a later start does no harm. The level
// set, profile and set info are not freed, as game only refers to them.
void game_free(void)
{
    if (game.background)
        SDL_FreeSurface(game.background);
    game.background = NULL;
    free(game.level);
    game.level = NULL;
    free(game.anim_tiles);
    game.anim_tiles = NULL;
    game.anim_tile_count = 0;
}
