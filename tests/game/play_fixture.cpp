// A board to play on in tests: screen, pictures, level, sounds and cursors.
#include "play_fixture.h"

#include <cstdlib>
#include <cstring>

#include <SDL_mixer.h>

#include "audio/sound.h"
#include "game/board.h"
#include "game/gamestate.h"
#include "game/marble.h"
#include "game/particles.h"
#include "graphics/font.h"
#include "graphics/surface.h"
#include "shell/config.h"

#include "core/globals.h"
#include "shell/resources.h"
#include "shell/video.h"
#include "support/testutil.h"

// Gives tests a board to play on: plain-coloured pictures, silent sounds, blank cursors and a
// level read from text rows, all put where the game's own code looks for them. PlayTest::SetUp
// fills the globals, start() then points game at the fixture's level, set and pictures, and
// select(), move() and finish() drive the marble code. sounds() and cursor() read back what that
// code did. AssetTest lays fonts and images loaded from files over the same board. The screen and
// the audio device last for the whole process, while TearDown frees pictures, font and cursors
// after each test.
const Rgb FLOOR_RGB = {64, 64, 64};
const Rgb WALL_RGB[3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
const Rgb CRUMBLE_RGB[3] = {{0, 0, 0}, {160, 80, 0}, {80, 160, 0}};
// Frames of one arrow differ by 8 in a channel, the smallest step that a 5-bit channel of a 16-bit
// surface keeps: 248, 240, 232 and 224 become 31, 30, 29 and 28.
const Rgb ARROW_RGB[4][4] = {{{248, 0, 248}, {240, 0, 240}, {232, 0, 232}, {224, 0, 224}},
                             {{0, 248, 248}, {0, 240, 240}, {0, 232, 232}, {0, 224, 224}},
                             {{248, 248, 0}, {240, 240, 0}, {232, 232, 0}, {224, 224, 0}},
                             {{248, 128, 0}, {240, 128, 0}, {232, 128, 0}, {224, 128, 0}}};
const Rgb BARRIER_RGB = {248, 248, 248};
const Rgb TELEPORT_RGB[4] = {{0, 96, 248}, {96, 0, 248}, {96, 248, 0}, {248, 0, 96}};
const Rgb DIGIT_RGB[3] = {{8, 8, 200}, {8, 200, 8}, {200, 8, 8}};
const Rgb BACKDROP_RGB = {16, 120, 16};

Rgb crumble_block_rgb(int bx, int by)
{
    // Integer division gives all 16 pixels of a block one colour: (5, 30) lies in block (1, 7) and
    // gives {80, 176, 248}.
    return {(Uint8)(64 + 16 * (bx / 4)), (Uint8)(64 + 16 * (by / 4)), 248};
}

Rgb marble_rgb(int colour, int frame)
{
    return {(Uint8)(24 + 16 * colour), (Uint8)(40 + 48 * frame), 120};
}

Uint32 colour_of(SDL_Surface* surface, Rgb c) { return SDL_MapRGB(surface->format, c.r, c.g, c.b); }

Uint32 pixel_at(SDL_Surface* surface, int x, int y)
{
    // pitch counts bytes, so the row is found through a byte pointer before x steps in 16-bit
    // pixels. Needs a 16-bit surface and (x, y) inside it.
    const Uint8* row = (const Uint8*)surface->pixels + y * surface->pitch;
    return ((const Uint16*)row)[x];
}

Rgb rgb_at(SDL_Surface* surface, int x, int y)
{
    Rgb c;
    SDL_GetRGB(pixel_at(surface, x, y), surface->format, &c.r, &c.g, &c.b);
    return c;
}

Level level_from_rows(const std::vector<std::string>& map, const std::vector<std::string>& figure,
                      int limit)
{
    return level_from_text(map, figure, limit, TILE_EMPTY, '#');
}

namespace {

SDL_Surface* solid(int w, int h, Rgb c)
{
    SDL_Surface* s = ssur_create(w, h, 0);
    SDL_FillRect(s, NULL, colour_of(s, c));
    return s;
}

void fill(SDL_Surface* s, int x, int y, int w, int h, Rgb c)
{
    SDL_Rect r = {(Sint16)x, (Sint16)y, (Uint16)w, (Uint16)h};
    SDL_FillRect(s, &r, colour_of(s, c));
}

// Frames side by side (across) or stacked, one colour each.
SDL_Surface* strip(const Rgb* colours, int n, bool across)
{
    SDL_Surface* s = ssur_create(across ? 32 * n : 32, across ? 32 : 32 * n, 0);
    for (int i = 0; i < n; i++)
        fill(s, across ? 32 * i : 0, across ? 0 : 32 * i, 32, 32, colours[i]);
    return s;
}

// A fixed-width strip font whose digits 1, 2, 3 are solid blocks of their own colours.
Font* digit_font()
{
    TempDir dir;
    // One 8-pixel cell for each character from 32 to 127, so the digit 1, character 49, starts at
    // (49 - 32) * 8 = 136.
    SDL_Surface* s = ssur_create(96 * 8, 8, 0);
    for (int d = 0; d < 3; d++)
        fill(s, ('1' + d - 32) * 8, 0, 8, 8, DIGIT_RGB[d]);
    make_dirs(dir.file("gfx"));
    SDL_SaveBMP(s, dir.file("gfx/f_small.bmp").c_str());
    SDL_FreeSurface(s);
    // The font is loaded by a path relative to install_dir, so the global points at the temporary
    // folder for this one load and gets its old bytes back straight after.
    char saved[sizeof(install_dir)];
    memcpy(saved, install_dir, sizeof(saved));
    snprintf(install_dir, sizeof(install_dir), "%s", dir.path().c_str());
    Font* font = sfnt_load_fixed("gfx/f_small.bmp", 8);
    memcpy(install_dir, saved, sizeof(saved));
    return font;
}

SDL_Cursor* blank_cursor()
{
    // 16 x 16 pixels at one bit each take 32 bytes, and a zero in both data and mask makes a pixel
    // transparent.
    static Uint8 data[32], mask[32];
    return SDL_CreateCursor(data, mask, 16, 16, 8, 8);
}

struct NamedChunk {
    Mix_Chunk** chunk;
    const char* name;
};
const NamedChunk named_chunks[] = {
    {&snd_teleport, "teleport"}, {&snd_select, "select"}, {&snd_stop, "stop"},
    {&snd_click, "click"},       {&snd_explode, "explode"}, {&snd_alarm, "alarm"},
    {&snd_arrow, "arrow"},       {&snd_score, "score"},
};

struct NamedCursor {
    SDL_Cursor** cursor;
    const char* name;
};
// cursor_default is listed so that cursor() can name it, but SetUp and TearDown neither make nor
// free it, since it belongs to SDL.
const NamedCursor named_cursors[] = {
    {&cursor_up, "up"},         {&cursor_down, "down"},     {&cursor_left, "left"},
    {&cursor_right, "right"},   {&cursor_select, "select"}, {&cursor_busy, "busy"},
    {&cursor_default, "default"},
};

// Half a minute of silence per chunk: every sound of a test is still on its channel when
// the test looks, in the order the channels were taken.
void open_audio_once()
{
    static bool opened = false;
    if (opened)
        return;
    // Set before the attempt, so a device that fails to open is not tried again for every test.
    opened = true;
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256) < 0)
        return;
    Mix_AllocateChannels(64);
    // Mix_QuickLoad_RAW keeps a pointer to the samples, so the buffer must outlive the chunks.
    // 22050 frames of 4 bytes (16-bit stereo) for 30 seconds make 2646000 bytes. The chunks share
    // them but stay distinct as pointers, which sounds() relies on.
    static std::vector<Uint8> silence(22050 * 4 * 30, 0);
    for (const NamedChunk& n : named_chunks)
        *n.chunk = Mix_QuickLoad_RAW(silence.data(), (Uint32)silence.size());
    audio_opened = 1;
}

}  // namespace

void PlayTest::SetUp()
{
    // Whatever an early failure leaves, TearDown finds a list and a set to free.
    particles_init();
    memset(&gfx, 0, sizeof(gfx));
    // Headless whatever the caller's environment says.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Only the first test opens the video; later ones reuse the screen, whose 16 bits pixel_at
    // depends on.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        screen = SDL_SetVideoMode(screen_w, screen_h, 16, SDL_SWSURFACE);
        ASSERT_NE(screen, nullptr) << SDL_GetError();
    }
    open_audio_once();
    ASSERT_EQ(audio_opened, 1) << "no audio device for the sounds' checks";
    sound_enabled = 1;
    Mix_HaltChannel(-1);

    cfg_defaults();
    Config.animations = 1;
    Config.difficulty = 1;
    game_state_start_values();

    gfx.usable = 1;
    gfx.floor = solid(32, 32, FLOOR_RGB);
    gfx.wall = strip(WALL_RGB, 3, true);
    gfx.crumble = strip(CRUMBLE_RGB, 3, true);
    // Repaints look 0 in 64 blocks of 4 x 4, each with its own colour, so a test can tell which
    // part of the picture it sees.
    for (int bx = 0; bx < 32; bx += 4)
        for (int by = 0; by < 32; by += 4)
            fill(gfx.crumble, bx, by, 4, 4, crumble_block_rgb(bx, by));
    gfx.arrow_u = strip(ARROW_RGB[0], 4, false);
    gfx.arrow_d = strip(ARROW_RGB[1], 4, false);
    gfx.arrow_l = strip(ARROW_RGB[2], 4, true);
    gfx.arrow_r = strip(ARROW_RGB[3], 4, true);
    gfx.barrier_lr = ssur_create(32, 32, 0);
    fill(gfx.barrier_lr, 0, 0, 8, 8, BARRIER_RGB);
    gfx.barrier_ud = ssur_create(32, 32, 0);
    fill(gfx.barrier_ud, 0, 0, 8, 8, BARRIER_RGB);
    for (int k = 0; k < 4; k++) {
        Rgb frames[4] = {TELEPORT_RGB[k], {40, 40, 200}, {40, 200, 40}, {200, 40, 40}};
        gfx.teleport[k] = strip(frames, 4, true);
    }

    img_marbles = ssur_create(4 * 32, 10 * 32, 0);
    for (int c = 0; c < 10; c++)
        for (int f = 0; f < 4; f++)
            fill(img_marbles, 32 * f, 32 * c, 32, 32, marble_rgb(c, f));
    img_frame = solid(160, 40, {200, 200, 8});
    img_sframe = solid(160, 40, {200, 8, 200});
    font_small = digit_font();

    cursor_default = SDL_GetCursor();
    for (const NamedCursor& n : named_cursors)
        if (n.cursor != &cursor_default)
            *n.cursor = blank_cursor();
    // One cursor stands for all: they are made alike, so if this one is null the driver makes
    // none.
    cursors_made = cursor_up != nullptr;

    game.background = solid(screen_w, screen_h, BACKDROP_RGB);
    SDL_SetColorKey(game.background, 0, 0);
    SDL_FillRect(screen, NULL, 0);
    sdl_clear_rects();
}

void PlayTest::TearDown()
{
    Mix_HaltChannel(-1);
    particles_clear();
    // Addresses, so that each pointer is nulled once its surface is freed. A picture added to
    // SetUp has to be added here too.
    SDL_Surface** surfaces[] = {&gfx.floor,   &gfx.wall,       &gfx.crumble,    &gfx.arrow_u,
                                &gfx.arrow_d, &gfx.arrow_l,    &gfx.arrow_r,    &gfx.barrier_lr,
                                &gfx.barrier_ud, &gfx.teleport[0], &gfx.teleport[1],
                                &gfx.teleport[2], &gfx.teleport[3], &img_marbles, &img_frame,
                                &img_sframe, &game.background};
    for (SDL_Surface** s : surfaces) {
        SDL_FreeSurface(*s);
        *s = nullptr;
    }
    sfnt_free(font_small);
    font_small = nullptr;
    // Shown before the others are freed, so that none of them is in use when it goes.
    SDL_SetCursor(cursor_default);
    for (const NamedCursor& n : named_cursors) {
        if (n.cursor != &cursor_default && *n.cursor)
            SDL_FreeCursor(*n.cursor);
        *n.cursor = nullptr;
    }
    // These would otherwise point into the fixture, which is destroyed after each test.
    game.level = nullptr;
    game.level_set = nullptr;
    game.gfx = nullptr;
    sdl_clear_rects();
}

void PlayTest::start(const std::vector<std::string>& map, const std::vector<std::string>& figure,
                     int limit_type, int limit)
{
    // The game plays on the copy, so file_level keeps the layout as written. Every chapter points
    // at that one Level, which the set does not own.
    file_level = level_from_rows(map, figure, limit);
    level = file_level;
    memset(&set, 0, sizeof(set));
    snprintf(set.name, sizeof(set.name), "test");
    set.chapter_count = CHAPTERS;
    set.level_count = 1;
    set.limit_type = limit_type;
    set.valid = 1;
    set.chapters = chapters;
    for (Chapter& c : chapters) {
        memset(&c, 0, sizeof(c));
        c.levels = &file_level;
    }
    game.level_set = &set;
    game.level = &level;
    game.gfx = &gfx;
    game.chapter_id = 0;
    game.level_id = 0;
    game.board_x = (screen_w - cell_w * level.map_w - panel_w) / 2;
    game.board_y = (screen_h - cell_h * level.map_h) / 2;
    game.sel_active = false;
    game.moving = false;
    game.stop_kind = 0;
    game.sel_x = game.sel_y = -1;
    game.pointer_action = PTR_NONE;
    game.level_solved = false;
}

int PlayTest::cell_px(int x) const { return game.board_x + x * cell_w; }
int PlayTest::cell_py(int y) const { return game.board_y + y * cell_h; }

void PlayTest::select(int x, int y)
{
    marble_select(cell_px(x) + 16, cell_py(y) + 16);
}

void PlayTest::move(int dir)
{
    // Counts on the pointer actions running from PTR_UP in the same order as the directions from
    // 0.
    game.pointer_action = dir + PTR_UP;
    marble_start_move();
}

bool PlayTest::finish(int dt)
{
    // The cap ends a run that never comes to rest. With no move under way the loop is skipped and
    // the result is true.
    for (int i = 0; i < 100000 && game.moving; i++)
        if (!marble_update(dt))
            return false;
    return !game.moving;
}

std::vector<std::string> PlayTest::sounds()
{
    std::vector<std::string> names;
    // The argument -1 only asks for the number of channels. SDL_mixer gives a new sound the first
    // free channel, so channel order is play order as long as none has ended.
    for (int i = 0; i < Mix_AllocateChannels(-1); i++) {
        if (!Mix_Playing(i))
            continue;
        Mix_Chunk* chunk = Mix_GetChunk(i);
        const char* name = "?";
        for (const NamedChunk& n : named_chunks)
            if (*n.chunk == chunk)
                name = n.name;
        names.push_back(name);
    }
    // Frees the channels, so the next call lists only later sounds, from channel 0 again.
    Mix_HaltChannel(-1);
    return names;
}

std::string PlayTest::cursor()
{
    SDL_Cursor* shown = SDL_GetCursor();
    for (const NamedCursor& n : named_cursors)
        if (*n.cursor == shown)
            return n.name;
    return "?";
}

void AssetTest::SetUp()
{
    PlayTest::SetUp();
    // PlayTest's font is set aside, not freed, because font_small is about to be replaced and
    // PlayTest::TearDown has to free it in the end.
    test_font = font_small;
    memcpy(saved_dir, install_dir, sizeof(saved_dir));
    snprintf(install_dir, sizeof(install_dir), "%s", PELLIX_BUILD_DIR);
    font_small = sfnt_load_fixed("gfx/f_small.bmp", 8);
    font_white = sfnt_load_fixed("gfx/f_white.bmp", 10);
    font_red = sfnt_load_fixed("gfx/f_red.bmp", 10);
    img_lights = ssur_load("gfx/lights.bmp", 0);
    img_figure = ssur_load("gfx/figure.bmp", 0);
    memset(&profile, 0, sizeof(profile));
    snprintf(profile.name, sizeof(profile.name), "Ada");
    memset(&info, 0, sizeof(info));
    game.profile = &profile;
    game.set_info = &info;
}

void AssetTest::TearDown()
{
    sfnt_free(font_small);
    sfnt_free(font_white);
    sfnt_free(font_red);
    font_white = font_red = nullptr;
    // Back in place before PlayTest::TearDown, which frees font_small.
    font_small = test_font;
    SDL_FreeSurface(img_lights);
    SDL_FreeSurface(img_figure);
    img_lights = img_figure = nullptr;
    game.profile = nullptr;
    game.set_info = nullptr;
    memcpy(install_dir, saved_dir, sizeof(saved_dir));
    PlayTest::TearDown();
}
