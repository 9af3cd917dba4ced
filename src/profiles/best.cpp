// The best-profiles table: the ten highest total scores over the title screen.
#include "profiles/best.h"

#include <stdio.h>
#include <string.h>

#include <SDL.h>

#include "base/checked.h"
#include "base/dynlist.h"
#include "core/globals.h"
#include "graphics/fade.h"
#include "graphics/font.h"
#include "graphics/modal.h"
#include "graphics/surface.h"
#include "menu/manager.h"
#include "profiles/profile.h"
#include "shell/config.h"

// Insertion sort into a table of n rows: each profile goes in front of the first row whose score
// is not greater. Scores 50, 80, 50 in file order give 80, the second 50, then the first 50. With
// no profiles n is 0 and each one would be skipped.
int prf_rank_best(BestRow rows[BEST_MAX_ROWS])
{
    int n = profiles.count < BEST_MAX_ROWS ? profiles.count : BEST_MAX_ROWS;
    if (n < 0)
        n = 0;
    memset(rows, 0, sizeof(BestRow) * BEST_MAX_ROWS);
    for (DynNode* node = profiles.head.next; node != &profiles.tail; node = node->next) {
        const Profile* p = (const Profile*)node->item;
        int at = 0;
        while (at < n && rows[at].score > p->total_score)
            at++;
        if (at == n)
            continue;  // below every row: not listed
        // Moves the lower rows down one place, and the last one drops out. With n 10 and at 3,
        // rows 3 to 8 become rows 4 to 9; with at 9 nothing is moved.
        memmove(&rows[at + 1], &rows[at], sizeof(BestRow) * (size_t)(n - 1 - at));
        BestRow* row = &rows[at];
        memcpy(row->name, p->name, sizeof(row->name));
        row->name[sizeof(row->name) - 1] = 0;
        row->solved = p->levels_solved;
        row->score = p->total_score;
        row->average = chk_float_to_i32(p->limit_average);  // the file may hold NaN or inf
    }
    return n;
}

// A dark veil behind the rows: the title picture is busy, and the lower rows would
// otherwise run over its brightest parts.
static void draw_backdrop(int count, int line)
{
    if (count <= 0)
        return;
    int x = 40, y = 100 - 6;
    // The height follows the row step: 10 rows of 18 pixels give 190, so the veil spans y 94 to
    // 284 around text that starts at 100.
    int w = screen->w - 2 * x, h = count * line + 10;
    SDL_Surface* veil = ssur_create(w, h, 0);
    // The fill and blit calls name no surface; they work on the target and source selected just
    // before, so this order matters.
    ssur_dest(veil, 0, 0, w, h);
    ssur_fill(SDL_MapRGB(veil->format, 0, 0, 24));
    ssur_dest(screen, x, y, w, h);
    ssur_source(veil, 0, 0);
    ssur_alpha_blit(80);
    SDL_FreeSurface(veil);
}

void prf_draw_best(const BestRow* rows, int count)
{
    Font* font = menu_manager.font;
    Font* font_high = menu_manager.font_high;
    int w = screen->w;
    // The line height passed here must equal the row step in the loop below, or the veil and the
    // rows drift apart.
    draw_backdrop(count, font->height + 2);
    sfnt_write(font, screen, w / 2, 50, "Best Profiles", 0);
    font->align = font_high->align = SFNT_LEFT | SFNT_TOP;
    for (int r = 0; r < count; r++) {
        int y = 100 + r * (font->height + 2);
        char number[16];
        font->align = SFNT_LEFT | SFNT_TOP;
        sfnt_write(font, screen, 50, y, rows[r].name, 0);
        font->align = SFNT_HCENTER | SFNT_TOP;
        snprintf(number, sizeof(number), "%i", (int)rows[r].solved);
        sfnt_write(font, screen, w / 2, y, number, 0);
        font->align = SFNT_RIGHT | SFNT_TOP;
        snprintf(number, sizeof(number), "%i", (int)rows[r].score);
        sfnt_write(font, screen, w - 50, y, number, 0);
    }
    // Alignment is stored in the shared menu fonts, so both are set back to centred for whatever
    // is written next.
    font->align = font_high->align = SFNT_HCENTER | SFNT_VCENTER;
}

void prf_show_best(void)
{
    BestRow rows[BEST_MAX_ROWS];
    int count = prf_rank_best(rows);

    SDL_Surface* saved = modal_save();
    if (Config.dim_effect)
        sdl_fade_out();
    // Clears what the title picture may not cover.
    SDL_FillRect(screen, NULL, SDL_MapRGB(screen->format, 0, 0, 0));
    ssur_dest(screen, 0, 0, menu_manager.title_image->w, menu_manager.title_image->h);
    ssur_source(menu_manager.title_image, 0, 0);
    ssur_blit();
    modal_show();

    prf_draw_best(rows, count);
    // All zeros means the whole screen in SDL; prf_draw_best leaves this update to its caller.
    SDL_UpdateRect(screen, 0, 0, 0, 0);

    modal_wait_release(true);
    modal_restore(saved);
}
