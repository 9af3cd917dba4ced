// The game's questions: text on black, answered by keys or taps on their release.
#include "game/dialog.h"

#include <stdio.h>
#include <string.h>

#include <SDL.h>

#include "audio/sound.h"
#include "core/globals.h"
#include "game/gamestate.h"
#include "game/marble.h"
#include "graphics/fade.h"
#include "graphics/font.h"
#include "graphics/modal.h"
#include "graphics/surface.h"
#include "leveldata/levelset.h"
#include "shell/config.h"
#include "shell/resources.h"
#include "shell/video.h"
#include "shell/display.h"

// One open question: the picture under it and where the pointer was last seen.
struct Question {
    SDL_Surface* saved;
    int pointer_x, pointer_y;
};

// Keys that answer a yes/no question, zero-terminated.
struct AnswerKeys {
    int yes[4];
    int no[3];
};

static const AnswerKeys quit_keys = {{SDLK_y, SDLK_ESCAPE, SDLK_F4, 0}, {SDLK_n, SDLK_F3, 0}};
static const AnswerKeys restart_keys = {{SDLK_y, SDLK_r, SDLK_F4, 0}, {SDLK_n, SDLK_F3, 0}};
static const AnswerKeys jump_keys = {{SDLK_y, 0, 0, 0}, {SDLK_n, SDLK_F3, 0}};

static bool listed(const int* keys, int key)
{
    for (; *keys; keys++)
        if (*keys == key)
            return true;
    return false;
}

static void clear_screen(void)
{
    ssur_dest(screen, 0, 0, screen->w, screen->h);
    ssur_fill(SDL_MapRGB(screen->format, 0, 0, 0));
}

static void write_text(int x, int y, int align, const char* text)
{
    if (!font_small)
        return;
    int old = font_small->align;
    font_small->align = align;
    sfnt_write(font_small, screen, x, y, text, 0);
    font_small->align = old;
}

// The black screen with one line at its centre, shown at once.
static void show_centred(const char* text)
{
    clear_screen();
    write_text(screen->w / 2, screen->h / 2, SFNT_HCENTER | SFNT_VCENTER, text);
    disp_update_all();
}

static void show_cursor(SDL_Cursor* cursor)
{
    if (cursor)
        SDL_SetCursor(cursor);
}

// Keeps the game picture and the pointer, shows the standard cursor and a black screen.
static Question question_open(void)
{
    Question q;
    q.saved = modal_save();
    q.pointer_x = game.pointer_x;
    q.pointer_y = game.pointer_y;
    show_cursor(cursor_default);
    clear_screen();
    return q;
}

// The pointer's shape for where it was left, once the game picture is back.
static void question_pointer(const Question* q)
{
    game.pointer_x = q->pointer_x;
    game.pointer_y = q->pointer_y;
    pointer_update(q->pointer_x, q->pointer_y);
}

// Waits for the answer of a yes/no question. Closing the window answers no.
static bool wait_answer(Question* q, const AnswerKeys* keys, bool remember_motion)
{
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            quit_requested = 1;
            return false;
        case SDL_KEYUP: {
            int key = (int)event.key.keysym.sym;
            if (listed(keys->yes, key))
                return true;
            if (listed(keys->no, key))
                return false;
            break;
        }
        case SDL_MOUSEBUTTONUP:
            return event.button.button == SDL_BUTTON_LEFT;
        case SDL_MOUSEMOTION:
            if (remember_motion) {
                q->pointer_x = event.motion.x;
                q->pointer_y = event.motion.y;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

// A yes/no question from its open screen to its answer, with the clicks around the wait.
// After no the game picture comes back (with the fades of the dim effect); after yes
// fade_on_yes fades the black question screen out and the caller builds the next screen.
static bool ask(Question* q, const AnswerKeys* keys, bool remember_motion, bool fade_on_yes)
{
    disp_update_all();
    sound_play(snd_click);
    bool yes = wait_answer(q, keys, remember_motion);
    sound_play(snd_click);
    if (yes) {
        if (fade_on_yes && Config.dim_effect)
            sdl_fade_out();
        modal_drop(q->saved);
        return true;
    }
    modal_restore(q->saved);
    question_pointer(q);
    return false;
}

void dialog_pause(void)
{
    if (!screen)
        return;
    static const char* const text = "Game paused";
    Question q = question_open();
    show_centred(text);
    SDL_Event event;
    bool paused = true;
    while (paused && SDL_WaitEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            quit_requested = 1;
            paused = false;
            break;
        case SDL_KEYUP:
            if (event.key.keysym.sym == SDLK_p) {
                paused = false;
            } else if (event.key.keysym.sym == SDLK_f) {
                // The mode follows the configuration, so the choice is also kept.
                Config.fullscreen = !Config.fullscreen;
                sdl_setvideomode(screen_w, screen_h, 16, Config.fullscreen ? SDL_FULLSCREEN : 0);
                show_centred(text);
            }
            break;
        case SDL_MOUSEMOTION:
            q.pointer_x = event.motion.x;
            q.pointer_y = event.motion.y;
            break;
        default:
            break;
        }
    }
    modal_put_back(q.saved);
    question_pointer(&q);
}

bool dialog_quit(void)
{
    if (!screen)
        return false;
    Question q = question_open();
    write_text(screen->w / 2, screen->h / 2, SFNT_HCENTER | SFNT_VCENTER,
               "Do you really want to quit? (y/n)");
    return ask(&q, &quit_keys, false, false);
}

bool dialog_restart(void)
{
    if (!screen)
        return false;
    Question q = question_open();
    write_text(screen->w / 2, screen->h / 2, SFNT_HCENTER | SFNT_VCENTER,
               "Do you really want to restart? (y/n)");
    return ask(&q, &restart_keys, false, true);
}

bool dialog_jump(void)
{
    if (!screen)
        return false;
    Question q = question_open();
    char line[128];
    int align = SFNT_HCENTER | SFNT_TOP;
    snprintf(line, sizeof(line), "Your current position is level %i of chapter %i.",
             game.level_id + 1, game.chapter_id + 1);
    write_text(320, 200, align, line);
    snprintf(line, sizeof(line), "Do you really want to enter level %i of chapter %i?",
             game.jump_level + 1, game.jump_chapter + 1);
    write_text(320, 215, align, line);
    write_text(320, 230, align, "(All changes in the current level will be lost!)");
    write_text(320, 250, align, "(press y/n)");
    return ask(&q, &jump_keys, true, true);
}

// The damaged-set question: the first key released after its press here, or the first
// button released. The release of the key that chose "Start" in the menu (the menu acts
// on presses) must not answer a question the player has not seen yet. Closing the window
// changes nothing here.
static bool wait_play_anyway(void)
{
    unsigned char pressed[SDLK_LAST];
    memset(pressed, 0, sizeof(pressed));
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        bool is_key = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
        int key = is_key ? (int)event.key.keysym.sym : -1;
        bool known = key >= 0 && key < SDLK_LAST;
        if (event.type == SDL_KEYDOWN && known)
            pressed[key] = 1;
        if (event.type == SDL_KEYUP && known && pressed[key])
            return key == SDLK_y || key == SDLK_F3;
        if (event.type == SDL_MOUSEBUTTONUP)
            return event.button.button == SDL_BUTTON_LEFT;
    }
    return false;
}

int dialog_levelset_check(const LevelSet* set)
{
    bool playable = set && set->chapters && set->chapter_count > 0 && set->level_count > 0;
    if (playable && set->valid)
        return 1;
    if (!screen)
        return 0;
    if (!playable) {
        show_centred("This level set cannot be played.\n");
        modal_wait_release(true);
        return 0;
    }
    show_centred("This level set has errors. Play anyway? (y/n)\n");
    return wait_play_anyway() ? 1 : 0;
}
