// The results screen of a first solution: the board darkened, the level and move bonuses
// counted down into the total score with a tick every 50 points.
#include "game/results.h"

#include <stdio.h>

#include "audio/sound.h"
#include "core/globals.h"
#include "game/canvas.h"
#include "game/gamestate.h"
#include "game/solved.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "profiles/profile.h"
#include "shell/resources.h"
#include "shell/video.h"
#include "shell/display.h"

enum {
    // The rows are 240 pixels wide, centred over the board area: centred on the whole
    // screen their numbers and the box behind them ran into the panel's frame.
    ROWS_W = 240,
    LABEL_X = (screen_w - panel_w - ROWS_W) / 2,
    NUMBER_X = LABEL_X + ROWS_W,   // right edge of the numbers
    ERASE_X = NUMBER_X - 80,       // erase area of a number
    ERASE_W = 80,
    LEVEL_Y = 200,
    MOVE_Y = 220,
    TOTAL_Y = 250,
    DARKEN = 128,                  // transparency level of the black over the board
    BOX_DARKEN = 96,               // and of the black again behind the rows
    BOX_MARGIN = 14,               // around the rows
    STEP_MS = 500,                 // pause after each number appears
    POINTS_PER_TICK = 50,
    IDLE_MS = 10,                  // rest between frames once nothing counts any more
};

void results_count_start(ResultsCount* count, float level_bonus, float move_bonus, int total)
{
    count->level_bonus = level_bonus;
    count->move_bonus = move_bonus;
    count->total = (float)total;
    count->final_total = total + (int)level_bonus + (int)move_bonus;
    count->ticks = total / POINTS_PER_TICK;
}

// One bonus counts down by ms; the total gains every point it gave (and a little more in
// the frame it runs out, which the end value puts right).
static void count_down(float* bonus, float* total, int ms)
{
    if (*bonus <= 0)
        return;
    *bonus -= (float)ms;
    *total += (float)ms;
    if (*bonus < 0)
        *bonus = 0;
}

bool results_count_step(ResultsCount* count, int ms)
{
    count_down(&count->level_bonus, &count->total, ms);
    count_down(&count->move_bonus, &count->total, ms);
    if ((int)count->total >= count->final_total ||
        (count->level_bonus == 0 && count->move_bonus == 0))
        count->total = (float)count->final_total;
    int ticks = (int)count->total / POINTS_PER_TICK;
    bool tick = ticks != count->ticks;
    count->ticks = ticks;
    return tick;
}

bool results_count_done(const ResultsCount* count)
{
    return count->level_bonus <= 0 && count->move_bonus <= 0 &&
           (int)count->total == count->final_total;
}

void results_draw_number(int x, int y, int value)
{
    if (!font_small || !screen)
        return;
    char text[16];
    snprintf(text, sizeof(text), "%i", value);
    sfnt_write(font_small, screen, x, y, text, 0);
    int w = sfnt_text_width(font_small, text);
    sdl_add_rect(x - w, y, w, font_small->height);
}

// Black over a screen area at the given transparency level.
static void shade(int x, int y, int w, int h, int level)
{
    SDL_Surface* black = ssur_create(w, h, 0);
    if (!black)
        return;
    SDL_SetColorKey(black, 0, 0);
    ssur_dest(black, 0, 0, w, h);
    ssur_fill(SDL_MapRGB(black->format, 0, 0, 0));
    ssur_dest(screen, x, y, w, h);
    ssur_source(black, 0, 0);
    ssur_alpha_blit(level);
    SDL_FreeSurface(black);
}

// Black over the whole screen at half strength, and more behind the rows so that the
// small font stays readable over light floors; the darkened picture becomes background.
static void darken(void)
{
    shade(0, 0, screen->w, screen->h, DARKEN);
    int h = font_small->height;
    shade(LABEL_X - BOX_MARGIN, LEVEL_Y - BOX_MARGIN, NUMBER_X - LABEL_X + 2 * BOX_MARGIN,
          TOTAL_Y + h - LEVEL_Y + 2 * BOX_MARGIN, BOX_DARKEN);
    canvas_copy(game.background, 0, 0, screen, 0, 0, screen->w, screen->h);
}

static void write_label(int y, const char* text)
{
    int align = font_small->align;
    font_small->align = SFNT_LEFT | SFNT_TOP;
    sfnt_write(font_small, screen, LABEL_X, y, text, 0);
    font_small->align = align;
}

// Shows one number as it first appears and lets it stand for a moment.
static void show_step(int y, int value, bool sound)
{
    results_draw_number(NUMBER_X, y, value);
    sdl_flush_rects();
    if (sound)
        sound_play(snd_explode);
    SDL_Delay(STEP_MS);
}

// Reads at most one event; returns true when a key or a button was released.
static bool results_event(void)
{
    SDL_Event event;
    if (!SDL_PollEvent(&event))
        return false;
    if (event.type == SDL_QUIT)
        quit_requested = 1;  // the screen still waits for a key or a tap
    return event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONUP;
}

void results_show(float level_bonus, float move_bonus)
{
    if (!screen || !font_small)
        return;
    if (cursor_default)
        SDL_SetCursor(cursor_default);
    darken();
    write_label(LEVEL_Y, "Level Bonus:");
    write_label(MOVE_Y, "Move Bonus:");
    write_label(TOTAL_Y, "Total Score:");
    disp_update_all();

    ResultsCount count;
    results_count_start(&count, level_bonus, move_bonus,
                        game.profile ? (int)game.profile->total_score : 0);
    int align = font_small->align;
    font_small->align = SFNT_RIGHT | SFNT_TOP;
    show_step(TOTAL_Y, (int)count.total, false);
    show_step(LEVEL_Y, (int)count.level_bonus, true);
    show_step(MOVE_Y, (int)count.move_bonus, true);

    last_ticks = (int)SDL_GetTicks();
    bool done = false;
    while (!done) {
        done = results_event();
        int ms = solved_frame_ms();
        const int rows[] = {LEVEL_Y, MOVE_Y, TOTAL_Y};
        for (int y : rows) {
            canvas_restore(ERASE_X, y, ERASE_W, font_small->height);
            sdl_add_rect(ERASE_X, y, ERASE_W, font_small->height);
        }
        if (results_count_step(&count, ms))
            sound_play(snd_score);
        results_draw_number(NUMBER_X, LEVEL_Y, (int)count.level_bonus);
        results_draw_number(NUMBER_X, MOVE_Y, (int)count.move_bonus);
        results_draw_number(NUMBER_X, TOTAL_Y, (int)count.total);
        sdl_flush_rects();
        // Once the count has finished nothing changes: no need to spin while waiting.
        if (results_count_done(&count) && !done)
            SDL_Delay(IDLE_MS);
    }
    font_small->align = align;
    last_ticks = (int)SDL_GetTicks();
    game.last_ticks = last_ticks;
}
