// The selected marble in play: the rule book's answers turned into motion, pictures,
// cursors and sounds.
#include "game/marble.h"

#include <stdlib.h>

#include "audio/sound.h"
#include "core/globals.h"
#include "game/board.h"
#include "game/canvas.h"
#include "game/gamestate.h"
#include "game/rules.h"
#include "leveldata/levelset.h"
#include "shell/resources.h"
#include "shell/video.h"

// A null cursor (nothing loaded yet) leaves the one shown.
static void show_cursor(SDL_Cursor* cursor)
{
    if (cursor)
        SDL_SetCursor(cursor);
}

static bool moves_limited(void)
{
    return game.level_set && game.level_set->limit_type == LIMIT_MOVES;
}

static void save_undo(int x, int y)
{
    game.undo_x = x;
    game.undo_y = y;
    game.undo_limit = game.level->limit;
}

void marble_check_dirs(int x, int y)
{
    game.legal_dirs = game.level ? rules_legal_dirs(game.level, x, y) : 0;
}

void marble_select(int px, int py)
{
    if (!game.level)
        return;
    int cx = game_cell_x((float)px);
    int cy = game_cell_y((float)py);
    // The tap may land elsewhere than the motion that asked for a selection did: only a
    // marble, or the selected one's own cell, can be picked up.
    bool own_cell = game.sel_active && cx == game_cell_x(game.marble_x) &&
                    cy == game_cell_y(game.marble_y);
    if (!game_in_map(cx, cy) || (game.level->map[cx][cy].marble == -1 && !own_cell))
        return;

    if (game.sel_active) {
        game.sframe_anim.frame = 0;
        game.frame_anim.frame = 0;
        board_put_marble();
    }
    game.sel_active = true;
    game.sel_x = cx;
    game.sel_y = cy;
    marble_check_dirs(cx, cy);

    Cell& cell = game.level->map[cx][cy];
    game.sel_marble = cell.marble;
    cell.marble = -1;
    board_draw_cell(cx, cy);
    game.marble_x = (float)(game.board_x + cx * cell_w);
    game.marble_y = (float)(game.board_y + cy * cell_h);
    save_undo((int)game.marble_x, (int)game.marble_y);
    sound_play(snd_select);
}

void marble_deselect(void)
{
    if (!game.sel_active)
        return;
    board_put_marble();
    game.sel_active = false;
    show_cursor(cursor_default);
    game.undo_x = -1;
    game.undo_y = -1;
}

void marble_start_move(void)
{
    if (game.pointer_action < PTR_UP || game.pointer_action > PTR_LEFT || !game.sel_active ||
        !game.level)
        return;
    game.move_dir = game.pointer_action - PTR_UP;
    game.moving = true;
    // A leg after an arrow or teleport, or the move after a wall hit or a dead-end
    // teleport, still belongs to the move the undo record already holds.
    if (game.stop_kind == 0)
        save_undo((int)game.marble_x, (int)game.marble_y);
    game.stop_kind = 0;

    Leg leg = rules_walk_leg(game.level, game.sel_x, game.sel_y, game.move_dir);
    game.stop_kind = leg.stop_kind;
    game.target_x = game.board_x + leg.x * cell_w;
    game.target_y = game.board_y + leg.y * cell_h;
    show_cursor(cursor_busy);
}

// The rolling frame turns backward for up and left, forward for right and down.
static void roll(int dt)
{
    float turn = (float)dt * game.roll_speed;
    float frames = (float)game.roll_frames;
    if (game.move_dir == DIR_UP || game.move_dir == DIR_LEFT) {
        game.roll_frame -= turn;
        if (game.roll_frame <= 0)
            game.roll_frame = frames;
    } else {
        game.roll_frame += turn;
        if (game.roll_frame >= frames)
            game.roll_frame = 0;
    }
}

bool marble_update(int dt)
{
    if (!game.sel_active || !game.moving)
        return true;
    roll(dt);

    float step = (float)dt * game.marble_speed;
    bool arrived = false;
    switch (game.move_dir) {
    case DIR_UP:
        game.marble_y -= step;
        arrived = game.marble_y <= (float)game.target_y;
        break;
    case DIR_RIGHT:
        game.marble_x += step;
        arrived = game.marble_x >= (float)game.target_x;
        break;
    case DIR_DOWN:
        game.marble_y += step;
        arrived = game.marble_y >= (float)game.target_y;
        break;
    default:
        game.marble_x -= step;
        arrived = game.marble_x <= (float)game.target_x;
        break;
    }
    if (arrived)
        marble_stop();
    if (game.skip_move) {
        if (!arrived)
            marble_stop();  // sets the marble on the target
        game.skip_move = false;
        arrived = true;
    }
    if (!arrived)
        return true;

    if (moves_limited() && !rules_charge_stop(&game.level->limit, game.stop_kind,
                                              game.level_solved))
        return false;
    if (game.stop_kind != 0)
        marble_handle_stop();
    else
        sound_play(snd_stop);
    return true;
}

void marble_stop(void)
{
    game.marble_x = (float)game.target_x;
    game.marble_y = (float)game.target_y;
    game.sel_x = game_cell_x(game.marble_x);
    game.sel_y = game_cell_y(game.marble_y);
    marble_check_dirs(game.sel_x, game.sel_y);
    game.moving = false;
    game.roll_frame = 0;
    pointer_update(game.pointer_x, game.pointer_y);
    // After an arrow or teleport the marble goes on: no figure is checked there.
    if (rules_rest_checks_figure(game.stop_kind) && game_in_map(game.sel_x, game.sel_y)) {
        Cell& cell = game.level->map[game.sel_x][game.sel_y];
        cell.marble = game.sel_marble;
        figure_check();
        cell.marble = -1;
    }
}

// The wall the stop hit: its sounds, its burst, and its cell redrawn on the screen.
static void show_crumble(const StopResult& stop)
{
    int wx = rules_board_x(stop.crumble_cell);
    int wy = rules_board_y(stop.crumble_cell);
    sound_play(snd_stop);
    int px = game.board_x + wx * cell_w;
    int py = game.board_y + wy * cell_h;
    if (stop.crumble == CRUMBLE_BROKEN) {
        explode_crumble(px, py, game.move_dir);
        marble_check_dirs(game.sel_x, game.sel_y);
        pointer_update(game.pointer_x, game.pointer_y);
        // Undo never carries the marble back past a wall it broke.
        save_undo(game.target_x, game.target_y);
        sound_play(snd_explode);
    }
    board_draw_cell(wx, wy);
    canvas_restore(px, py, cell_w, cell_h);
    sdl_add_rect(px, py, cell_w, cell_h);
}

void marble_handle_stop(void)
{
    if (!game.level)
        return;
    StopResult stop;
    rules_stop(game.level, game.sel_x, game.sel_y, game.move_dir, game.stop_kind, &stop);
    switch (stop.next) {
    case STOP_REST:
        if (stop.crumble != CRUMBLE_NONE)
            show_crumble(stop);
        return;  // the marble stays where it is and stays selected
    case STOP_TURN:
        sound_play(snd_arrow);
        break;
    case STOP_JUMP:
        game.sel_x = rules_board_x(stop.cell);
        game.sel_y = rules_board_y(stop.cell);
        game.marble_x = (float)(game.board_x + game.sel_x * cell_w);
        game.marble_y = (float)(game.board_y + game.sel_y * cell_h);
        sound_play(snd_teleport);
        break;
    default:
        break;  // a taken partner: on from the near teleport, without a sound
    }
    game.pointer_action = stop.dir + PTR_UP;
    marble_start_move();
}

void marble_undo(void)
{
    if (!game.sel_active || game.undo_x == -1 || !game.level)
        return;
    game.stop_kind = 0;
    game.target_x = game.undo_x;
    game.target_y = game.undo_y;
    // Moves are given back; time never is.
    if (moves_limited())
        game.level->limit = game.undo_limit;
    marble_stop();
}

// The direction from the selected marble's cell centre toward the pointer: sideways only
// when clearly more sideways, so an exact diagonal goes up or down.
static int pointer_dir(int px, int py)
{
    int dx = px - (game.board_x + cell_w * game.sel_x + cell_w / 2);
    int dy = py - (game.board_y + cell_h * game.sel_y + cell_h / 2);
    if (abs(dx) > abs(dy))
        return dx > 0 ? DIR_RIGHT : DIR_LEFT;
    return dy > 0 ? DIR_DOWN : DIR_UP;
}

static SDL_Cursor* dir_cursor(int dir)
{
    switch (dir) {
    case DIR_UP:
        return cursor_up;
    case DIR_RIGHT:
        return cursor_right;
    case DIR_DOWN:
        return cursor_down;
    default:
        return cursor_left;
    }
}

void pointer_update(int px, int py)
{
    if (game.sel_active && game.moving) {
        show_cursor(px > panel_x ? cursor_default : cursor_busy);
        return;
    }
    int cx = game_cell_x((float)px);
    int cy = game_cell_y((float)py);
    if (game_in_map(cx, cy) && (game.level->map[cx][cy].marble != -1 ||
                           (game.sel_active && cx == game.sel_x && cy == game.sel_y))) {
        show_cursor(cursor_select);
        game.pointer_action = PTR_SELECT;
        return;
    }
    if (game.sel_active && px <= panel_x) {
        int dir = pointer_dir(px, py);
        if (game.legal_dirs & rules_can_bit(dir)) {
            show_cursor(dir_cursor(dir));
            game.pointer_action = dir + PTR_UP;
            return;
        }
    }
    show_cursor(cursor_default);
    game.pointer_action = PTR_NONE;
}

void figure_check(void)
{
    game.level_solved = game.level && rules_figure_formed(game.level, NULL, NULL);
}
