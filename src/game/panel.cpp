// The info panel: who plays and the scores, the figure to form, the level grid, the time
// or moves left and the status line.
#include "game/panel.h"

#include <stdio.h>

#include "core/globals.h"
#include "game/canvas.h"
#include "game/gamestate.h"
#include "graphics/font.h"
#include "leveldata/levelset.h"
#include "profiles/profile.h"
#include "profiles/progress.h"
#include "shell/resources.h"
#include "shell/video.h"

enum {
    LABEL_X = panel_x + 20,        // player and score labels
    VALUE_X = screen_w - 20,       // their values, right-aligned
    LINES_Y = 25,                  // the player line
    TIME_X = panel_x + 40,         // time or moves label
    TIME_VALUE_X = screen_w - 40,  // its value, right-aligned
    TIME_Y = 105,
    TIME_W = panel_w - 80,         // erase area of the time line
    PREVIEW_X = panel_x + 35,      // the figure preview's box
    PREVIEW_Y = 145,
    PREVIEW_SIZE = 130,
    LIGHT = 12,                    // a light of the grid, a cell of the preview
    LOWER_Y = 290,                 // the lower area: set name, grid, status line
    LOWER_H = 175,
    GRID_X = panel_x + 50,
    CHAPTER_LABEL_X = GRID_X - 30,
    STATUS_X = panel_x + 100,
    STATUS_Y = LOWER_Y + LOWER_H - 5,
    STATUS_ERASE_X = panel_x + 15,
    STATUS_ERASE_Y = LOWER_Y + LOWER_H - 20,
    STATUS_ERASE_W = 170,
    STATUS_ERASE_H = 20,
    RED_SECONDS = 30,              // the time line turns red at this many seconds left
    RED_MOVES = 10,                // and the moves line at this many moves
};

// Lights of lights.bmp, by their x in the strip.
enum { LIGHT_SOLVED = 0, LIGHT_OPEN = 12, LIGHT_CLOSED = 24, LIGHT_CURRENT = 36 };

static const char* const chapter_labels[PRF_MAX_CHAPTERS] = {"1.", "2.", "3.", "4.", "5.",
                                                             "6.", "7.", "8.", "9.", "10."};

// One line of text in the given alignment; the font keeps the alignment it had.
static void write(Font* font, SDL_Surface* dst, int x, int y, int align, const char* text)
{
    if (!font || !dst)
        return;
    int old = font->align;
    font->align = align;
    sfnt_write(font, dst, x, y, text, 0);
    font->align = old;
}

// Top of the level grid: the rows of lights centred in the lower area.
static int grid_top(void)
{
    int chapters = game.level_set ? game.level_set->chapter_count : 0;
    return LOWER_Y + (LOWER_H - LIGHT * chapters) / 2;
}

static int small_height(void)
{
    return font_small ? font_small->height : 0;
}

static void draw_preview(SDL_Surface* dst)
{
    const Level* level = game.level;
    int ox = PREVIEW_X + (PREVIEW_SIZE - LIGHT * level->fig_w) / 2;
    int oy = PREVIEW_Y + (PREVIEW_SIZE - LIGHT * level->fig_h) / 2;
    for (int x = 0; x < level->fig_w && x < FIG_MAX; x++)
        for (int y = 0; y < level->fig_h && y < FIG_MAX; y++)
            if (level->figure[x][y] != -1)
                canvas_copy(dst, ox + LIGHT * x, oy + LIGHT * y, img_figure, 0,
                            LIGHT * level->figure[x][y], LIGHT, LIGHT);
}

// Which light a level of the grid shows, as the player's record has it.
static int light_of(int chapter, int level)
{
    const SetInfo* info = game.set_info;
    if (!info || chapter >= PRF_MAX_CHAPTERS || !info->chapter_open[chapter])
        return LIGHT_CLOSED;
    int i = chapter * info->levels_per_chapter + level;
    bool solved = i >= 0 && i < info->total_levels && i < PRF_MAX_LEVELS && info->solved_flags[i];
    return solved ? LIGHT_SOLVED : LIGHT_OPEN;
}

static void draw_grid(SDL_Surface* dst)
{
    const LevelSet* set = game.level_set;
    int top = grid_top();
    for (int i = 0; i < set->chapter_count; i++) {
        // The record holds ten chapters; a set with more shows their lights unlabelled.
        if (i < PRF_MAX_CHAPTERS)
            write(font_small, dst, CHAPTER_LABEL_X, top + LIGHT * i, SFNT_LEFT | SFNT_TOP,
                  chapter_labels[i]);
        for (int j = 0; j < set->level_count; j++)
            canvas_copy(dst, GRID_X + LIGHT * j, top + LIGHT * i, img_lights, light_of(i, j), 0,
                        LIGHT, LIGHT);
    }
    canvas_copy(dst, GRID_X + LIGHT * game.level_id, top + LIGHT * game.chapter_id, img_lights,
                LIGHT_CURRENT, 0, LIGHT, LIGHT);
}

void panel_draw_static(void)
{
    SDL_Surface* dst = game.background;
    if (!dst)
        return;
    if (game.level)
        draw_preview(dst);

    const int left = SFNT_LEFT | SFNT_TOP, right = SFNT_RIGHT | SFNT_TOP;
    int pitch = small_height() + 2;
    char number[16];
    write(font_small, dst, LABEL_X, LINES_Y, left, "Player:");
    write(font_small, dst, LABEL_X, LINES_Y + pitch, left, "Score:");
    write(font_small, dst, LABEL_X, LINES_Y + 2 * pitch + 5, left, "HighScore:");
    if (game.profile) {
        write(font_small, dst, VALUE_X, LINES_Y, right, game.profile->name);
        snprintf(number, sizeof(number), "%i", (int)game.profile->total_score);
        write(font_small, dst, VALUE_X, LINES_Y + pitch, right, number);
    }
    snprintf(number, sizeof(number), "%i", game.high_score);
    write(font_small, dst, VALUE_X, LINES_Y + 2 * pitch + 5, right, number);

    if (!game.level_set)
        return;
    // A set's name is its file name, which may be longer than the box is wide.
    char name[sizeof(game.level_set->name)];
    snprintf(name, sizeof(name), "%s", game.level_set->name);
    canvas_fit_text(font_small, name, sizeof(name), STATUS_ERASE_W);
    write(font_small, dst, STATUS_X, LOWER_Y + 5, SFNT_HCENTER | SFNT_TOP, name);
    draw_grid(dst);
}

Font* panel_time_look(char* text, int size, SDL_Rect* r)
{
    text[0] = 0;
    *r = {TIME_X, TIME_Y, 0, 0};
    if (!game.level || !game.level_set)
        return NULL;
    bool moves = game.level_set->limit_type == 1;
    int value = moves ? game.level->limit : game.level->limit / 1000;
    Font* font = value <= (moves ? RED_MOVES : RED_SECONDS) ? font_red : font_white;
    if (!font)
        return NULL;
    if (moves)
        snprintf(text, (size_t)size, "%i", value);
    else
        snprintf(text, (size_t)size, "%i:%s%i", value / 60, value % 60 < 10 ? "0" : "",
                 value % 60);
    r->w = (Uint16)(screen_w - TIME_X);
    r->h = (Uint16)font->height;
    return font;
}

void panel_draw_time(void)
{
    if (!screen)
        return;
    char text[32];
    SDL_Rect r;
    Font* font = panel_time_look(text, sizeof(text), &r);
    if (!font)
        return;
    bool moves = game.level_set->limit_type == 1;
    write(font, screen, TIME_X, TIME_Y, SFNT_LEFT | SFNT_TOP, moves ? "Moves:" : "Time:");
    write(font, screen, TIME_VALUE_X, TIME_Y, SFNT_RIGHT | SFNT_TOP, text);
    sdl_add_rect(r.x, r.y, r.w, r.h);
}

void panel_status_look(SDL_Rect* r)
{
    int w = font_small ? sfnt_text_width(font_small, game.status_text) : 0;
    int h = small_height();
    // As sfnt_write places a centred, bottom-aligned line.
    *r = {(Sint16)(STATUS_X - w / 2), (Sint16)(STATUS_Y - h), (Uint16)w, (Uint16)h};
}

void panel_erase_time(void)
{
    int h = font_white ? font_white->height : 0;
    canvas_restore(TIME_X, TIME_Y, TIME_W, h);
    sdl_add_rect(TIME_X, TIME_Y, TIME_W, h);
}

void panel_erase_status(void)
{
    canvas_restore(STATUS_ERASE_X, STATUS_ERASE_Y, STATUS_ERASE_W, STATUS_ERASE_H);
    sdl_add_rect(STATUS_ERASE_X, STATUS_ERASE_Y, STATUS_ERASE_W, STATUS_ERASE_H);
}

void panel_draw_status(void)
{
    write(font_small, screen, STATUS_X, STATUS_Y, SFNT_HCENTER | SFNT_BOTTOM, game.status_text);
}

int panel_hover(void)
{
    const LevelSet* set = game.level_set;
    int top = grid_top();
    if (set && game.pointer_x >= GRID_X && game.pointer_y >= top) {
        int j = (game.pointer_x - GRID_X) / LIGHT;
        int i = (game.pointer_y - top) / LIGHT;
        if (j < set->level_count && i < set->chapter_count) {
            if (!game.set_info || !set_level_accessible(game.set_info, i, j)) {
                snprintf(game.status_text, sizeof(game.status_text), "Access Denied");
                return 0;
            }
            snprintf(game.status_text, sizeof(game.status_text), "Chapter %i, Level %i", i + 1,
                     j + 1);
            if (game.button_released[SDL_BUTTON_LEFT]) {
                game.jump_chapter = i;
                game.jump_level = j;
                return 1;
            }
            return 0;
        }
    }
    snprintf(game.status_text, sizeof(game.status_text), "Chapter %i, Level %i",
             game.chapter_id + 1, game.level_id + 1);
    return 0;
}
