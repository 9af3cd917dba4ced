// The game loop: one event, one time step and one incremental picture per pass.
#include "game/loop.h"

#include <string.h>

#include "audio/sound.h"
#include "core/globals.h"
#include "game/anim.h"
#include "game/banner.h"
#include "game/board.h"
#include "game/dialog.h"
#include "game/gamestate.h"
#include "game/limits.h"
#include "game/marble.h"
#include "game/panel.h"
#include "game/particles.h"
#include "game/rules.h"
#include "game/scene.h"
#include "game/setup.h"
#include "game/snapshot.h"
#include "graphics/fade.h"
#include "graphics/modal.h"
#include "leveldata/levelset.h"
#include "profiles/profile.h"
#include "profiles/progress.h"
#include "shell/config.h"
#include "shell/resources.h"
#include "shell/video.h"

// What the events and steps of a pass decided for the loop.
struct PassFlags {
    bool restart;    // set the current chapter_id / level_id up again
    bool leave;      // the player confirmed quitting
    bool undo;       // the undo key was released in this pass
};

static bool moves_limited(void)
{
    return game.level_set && game.level_set->limit_type == 1;
}

// The picture stays: it is kept across the mode change and shown again at once.
static void toggle_fullscreen(void)
{
    SDL_Surface* saved = modal_save();
    Config.fullscreen = !Config.fullscreen;
    sdl_setvideomode(screen_w, screen_h, 16, Config.fullscreen ? SDL_FULLSCREEN : 0);
    modal_put_back(saved);
}

// A configured direction key: finishes a leg at once, or starts one the marble may take.
static void direction_key(int dir)
{
    if (game.moving) {
        game.skip_move = true;
        return;
    }
    if (!(game.legal_dirs & rules_can_bit(dir)))
        return;
    game.pointer_action = dir + PTR_UP;
    marble_start_move();
    sound_play(snd_click);
}

// The fixed keys first: a configured key equal to one of them never gets its own meaning.
static void key_released(int key, PassFlags* flags)
{
    switch (key) {
    case SDLK_TAB:
        sound_play(snd_click);
        snapshot_save();
        return;
    case SDLK_ESCAPE:
    case SDLK_F4:
        if (dialog_quit())
            flags->leave = true;
        return;
    case SDLK_f:
        toggle_fullscreen();
        return;
    case SDLK_p:
        dialog_pause();
        return;
    case SDLK_r:
        if (dialog_restart())
            flags->restart = true;
        return;
    default:
        break;
    }
    if (!game.sel_active)
        return;
    if (key == Config.key_up)
        direction_key(DIR_UP);
    else if (key == Config.key_down)
        direction_key(DIR_DOWN);
    else if (key == Config.key_left)
        direction_key(DIR_LEFT);
    else if (key == Config.key_right)
        direction_key(DIR_RIGHT);
    else if (key == Config.key_undo) {
        sound_play(snd_click);
        flags->undo = true;
    }
}

static void button_released(const SDL_MouseButtonEvent* button)
{
    int number = button->button;
    bool left = number == SDL_BUTTON_LEFT;
    if (game.sel_active && game.moving) {
        if (left && moves_limited()) {
            game.skip_move = true;
            return;  // a skip is not a tap the panel sees
        }
    } else if (left) {
        if (game.pointer_action == PTR_SELECT)
            marble_select(button->x, button->y);
        else if (game.sel_active && game.pointer_action >= PTR_UP &&
                 game.pointer_action <= PTR_LEFT)
            marble_start_move();
    } else if (game.sel_active) {
        marble_deselect();
    }
    if (number >= 0 && number <= 3)
        game.button_released[number] = true;
}

static void handle_event(const SDL_Event* event, PassFlags* flags)
{
    switch (event->type) {
    case SDL_QUIT:
        quit_requested = 1;
        break;
    case SDL_KEYUP:
        key_released((int)event->key.keysym.sym, flags);
        break;
    case SDL_MOUSEBUTTONUP:
        button_released(&event->button);
        break;
    case SDL_MOUSEMOTION:
        game.pointer_x = event->motion.x;
        game.pointer_y = event->motion.y;
        pointer_update(event->motion.x, event->motion.y);
        break;
    default:
        break;
    }
}

// Only what changed since the last pass is drawn and sent: a screen left alone costs
// nothing. Flushed even in the pass that formed the figure, so the marble is seen arriving.
static void draw_moving(void)
{
    scene_draw();
    sdl_flush_rects();
}

// Milliseconds since the previous pass, at least 1.
static int time_step(void)
{
    int now = (int)SDL_GetTicks();
    int dt = now - last_ticks;
    last_ticks = now;
    if (dt <= 0) {
        SDL_Delay(1);
        dt = 1;
    }
    return dt;
}

// One pass after the top-of-pass checks: steps d to p.
static void run_pass(PassFlags* flags)
{
    SDL_Delay(5);
    SDL_Event event;
    if (SDL_PollEvent(&event))
        handle_event(&event, flags);

    int dt = time_step();
    if (Config.animations)
        anim_tick(dt);
    if (flags->undo)
        marble_undo();
    if (!marble_update(dt))
        flags->restart = true;
    frame_anim_update(dt);
    particles_update(dt);
    banner_update(dt);
    game.play_ms += dt;
    if (limits_clock_charge(dt) & CLOCK_OUT)
        flags->restart = true;

    // A solved level is left by the solved handling; a jump then would score the wrong one.
    if (panel_hover() && !flags->leave && !flags->restart && !game.level_solved &&
        dialog_jump()) {
        game.chapter_id = game.jump_chapter;
        game.level_id = game.jump_level;
        flags->restart = true;
    }

    if (!flags->leave && !flags->restart)
        draw_moving();
    sdl_clear_rects();
    memset(game.button_released, 0, sizeof(game.button_released));
    flags->undo = false;
}

// The level change: the next or the same level set up, or the game over. False when the
// game is over (the profiles are saved then).
static bool change_level(PassFlags* flags)
{
    if (Config.dim_effect)
        sdl_fade_out();
    if (flags->restart || game_next_level()) {
        game_level_init(game.chapter_id, game.level_id);
    } else {
        prf_save();
        return false;
    }
    flags->restart = false;
    if (quit_requested) {
        prf_save();
        return false;
    }
    scene_reset();
    modal_discard_input();
    return true;
}

void game_run(void)
{
    if (quit_requested) {
        prf_save();
        return;
    }
    scene_reset();
    modal_discard_input();
    PassFlags flags = {};
    for (;;) {
        if (quit_requested && !game.level_solved && !flags.restart) {
            prf_save();
            return;
        }
        if (game.level_solved) {
            limits_solved();  // the burst, then the score of a first solution
            // Solved wins over a time-out or moves-out of the same pass: play on.
            flags.restart = false;
            if (!change_level(&flags))
                return;
            continue;
        }
        if (flags.restart) {
            if (!change_level(&flags))
                return;
            continue;
        }
        run_pass(&flags);
        if (flags.leave) {
            prf_save();
            return;
        }
    }
}
