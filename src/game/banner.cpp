// The chapter banner: the chapter's name and author over the board, fading in, holding
// and fading out once per chapter change.
#include "game/banner.h"

#include <stdio.h>

#include "core/globals.h"
#include "game/canvas.h"
#include "game/gamestate.h"
#include "graphics/font.h"
#include "leveldata/levelset.h"
#include "shell/resources.h"
#include "shell/video.h"

// Moves a chapter caption through appearing, shown, vanishing and done, with its state, text,
// rectangle and transparency all kept in game. banner_start fixes the text and rectangle once;
// banner_update then advances the state by elapsed time, while erasing and drawing use that same
// rectangle. Once done, the other calls do nothing until the banner is started again.
enum {
    BANNER_APPEARING = 0,
    BANNER_SHOWN = 1,
    BANNER_VANISHING = 2,
    BANNER_DONE = 3,
    BANNER_Y = 10,
    BANNER_MARGIN = 10,  // least room left and right of the banner in the board area
    INVISIBLE = 255,  // transparency level
};

void banner_start(void)
{
    game.banner_state = BANNER_APPEARING;
    game.banner_alpha = INVISIBLE;
    game.banner_wait = game.banner_hold;
    const LevelSet* set = game.level_set;
    // Without a level set or with a chapter number out of range, both names are left empty instead
    // of indexing outside the array.
    const Chapter* chapter = set && set->chapters && game.chapter_id >= 0 &&
                                     game.chapter_id < set->chapter_count
                                 ? &set->chapters[game.chapter_id]
                                 : NULL;
    snprintf(game.banner_text, sizeof(game.banner_text), "'%s' (Author: %s)",
             chapter ? chapter->name : "", chapter ? chapter->author : "");
    // Long names are cut rather than run off the board area and over the panel.
    canvas_fit_text(font_small, game.banner_text, sizeof(game.banner_text),
                    screen_w - panel_w - 2 * BANNER_MARGIN);
    // Measured after the fitting, so the rectangle matches the text really drawn. A 200-pixel text
    // in a 480-pixel board area starts at x 140.
    int w = font_small ? sfnt_text_width(font_small, game.banner_text) : 0;
    game.banner_rect.x = (Sint16)((screen_w - panel_w - w) / 2);
    game.banner_rect.y = BANNER_Y;
    game.banner_rect.w = (Uint16)w;
    game.banner_rect.h = (Uint16)(font_small ? font_small->height : 0);
}

void banner_erase(void)
{
    if (game.banner_state == BANNER_DONE)
        return;
    const SDL_Rect& r = game.banner_rect;
    canvas_restore(r.x, r.y, r.w, r.h);
}

void banner_draw(void)
{
    if (game.banner_state == BANNER_DONE || !font_small || !screen)
        return;
    const SDL_Rect& r = game.banner_rect;
    // The font is shared, so its alignment is put back after the text is drawn from its top-left
    // corner.
    int align = font_small->align;
    font_small->align = SFNT_LEFT | SFNT_TOP;
    sfnt_write(font_small, screen, r.x, r.y, game.banner_text, (int)game.banner_alpha);
    font_small->align = align;
    sdl_add_rect(r.x, r.y, r.w, r.h);
}

void banner_update(int ms)
{
    switch (game.banner_state) {
    case BANNER_APPEARING:
        // The value is transparency, so fading in counts down: a rate of 0.5 over 40 ms takes off
        // 20.
        game.banner_alpha -= game.banner_fade_in * (float)ms;
        if (game.banner_alpha <= 0) {
            game.banner_alpha = 0;
            game.banner_state = BANNER_SHOWN;
        }
        break;
    case BANNER_SHOWN:
        // Time left over is dropped: a wait of 30 after 40 ms becomes -10, and fading out begins
        // with the next update.
        game.banner_wait -= ms;
        if (game.banner_wait <= 0)
            game.banner_state = BANNER_VANISHING;
        break;
    case BANNER_VANISHING:
        game.banner_alpha += game.banner_fade_out * (float)ms;
        if (game.banner_alpha >= INVISIBLE) {
            game.banner_alpha = INVISIBLE;
            game.banner_state = BANNER_DONE;
        }
        break;
    default:
        break;
    }
}
