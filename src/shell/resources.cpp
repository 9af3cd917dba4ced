// Shared resources of the game: images, fonts, cursors, sounds and the particle list.
#include "shell/resources.h"

#include <stdlib.h>

#include "audio/sound.h"
#include "base/dynlist.h"
#include "game/gamestate.h"
#include "game/particles.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "leveldata/catalogue.h"
#include "leveldata/gfxset.h"
#include "shell/cursors.h"

SDL_Surface* img_board = NULL;    // side panel, opaque
SDL_Surface* img_lights = NULL;   // level-grid lights
SDL_Surface* img_marbles = NULL;  // marbles, one row per colour
SDL_Surface* img_figure = NULL;   // figure preview marbles
SDL_Surface* img_frame = NULL;    // selection frame
SDL_Surface* img_sframe = NULL;   // selection frame right after a selection

Font* font_small = NULL;  // 8 pixels wide
Font* font_white = NULL;  // 10 pixels wide
Font* font_red = NULL;    // 10 pixels wide

SDL_Cursor* cursor_default = NULL;  // SDL's own; never released
SDL_Cursor* cursor_up = NULL;
SDL_Cursor* cursor_down = NULL;
SDL_Cursor* cursor_left = NULL;
SDL_Cursor* cursor_right = NULL;
SDL_Cursor* cursor_select = NULL;
SDL_Cursor* cursor_busy = NULL;

Mix_Chunk* snd_teleport = NULL;
Mix_Chunk* snd_select = NULL;
Mix_Chunk* snd_stop = NULL;
Mix_Chunk* snd_click = NULL;
Mix_Chunk* snd_explode = NULL;
Mix_Chunk* snd_alarm = NULL;
Mix_Chunk* snd_arrow = NULL;
Mix_Chunk* snd_score = NULL;

static CursorPicture cursor_pictures[CURSOR_PICTURES];  // built before anything is loaded

// The images in loading order, with their files.
static SDL_Surface** const images[] = {&img_board,  &img_lights, &img_marbles,
                                       &img_figure, &img_frame,  &img_sframe};
static const char* const image_files[] = {"gfx/board.bmp",  "gfx/lights.bmp",
                                          "gfx/marbles.bmp", "gfx/figure.bmp",
                                          "gfx/m_frame.bmp", "gfx/m_sframe.bmp"};

// The sounds in loading order, with their files.
static Mix_Chunk** const sounds[] = {&snd_teleport, &snd_select,  &snd_stop,  &snd_click,
                                     &snd_explode,  &snd_alarm,   &snd_arrow, &snd_score};
static const char* const sound_files[] = {"teleport.wav", "select.wav", "stop.wav",
                                          "click.wav",    "explode.wav", "alarm.wav",
                                          "arrow.wav",    "score.wav"};

// The cursors in the order they are made, with their pictures.
static SDL_Cursor** const cursors[] = {&cursor_up,   &cursor_down,   &cursor_right,
                                       &cursor_left, &cursor_select, &cursor_busy};
static const int cursor_picture_of[] = {CURSOR_PIC_UP,   CURSOR_PIC_DOWN,   CURSOR_PIC_RIGHT,
                                        CURSOR_PIC_LEFT, CURSOR_PIC_SELECT, CURSOR_PIC_BUSY};

enum {
    IMAGE_COUNT = sizeof(images) / sizeof(images[0]),
    SOUND_COUNT = sizeof(sounds) / sizeof(sounds[0]),
    CURSOR_COUNT = sizeof(cursors) / sizeof(cursors[0]),
};

void res_load(void)
{
    cursor_build_pictures(cursor_pictures);
    levelset_load_all();
    gfxset_load_all();  // empties gfxset_list first

    for (int i = 0; i < IMAGE_COUNT; i++)
        *images[i] = ssur_load(image_files[i], 0);
    SDL_SetColorKey(img_board, 0, 0);  // the panel is drawn opaque

    font_small = sfnt_load_fixed("gfx/f_small.bmp", 8);
    font_white = sfnt_load_fixed("gfx/f_white.bmp", 10);
    font_red = sfnt_load_fixed("gfx/f_red.bmp", 10);

    game_state_start_values();

    cursor_default = SDL_GetCursor();
    for (int i = 0; i < CURSOR_COUNT; i++)
        *cursors[i] = cursor_create(&cursor_pictures[cursor_picture_of[i]]);

    for (int i = 0; i < SOUND_COUNT; i++)
        *sounds[i] = sound_chunk_load(sound_files[i]);

    particles_init();  // each fragment owns a surface
}

void res_free(void)
{
    for (int i = 0; i < IMAGE_COUNT; i++) {
        if (*images[i])
            SDL_FreeSurface(*images[i]);
        *images[i] = NULL;
    }

    sfnt_free(font_small);
    sfnt_free(font_white);
    sfnt_free(font_red);
    font_small = font_white = font_red = NULL;

    dl_clear(&gfxset_list);
    dl_clear(&levelset_list);
    particles_clear();

    // SDL puts its own cursor back when the one shown is freed.
    for (int i = 0; i < CURSOR_COUNT; i++) {
        if (*cursors[i])
            SDL_FreeCursor(*cursors[i]);
        *cursors[i] = NULL;
    }

    free(game.anim_tiles);
    game.anim_tiles = NULL;
    game.anim_tile_count = 0;

    for (int i = 0; i < SOUND_COUNT; i++) {
        sound_chunk_free(*sounds[i]);
        *sounds[i] = NULL;
    }
}
