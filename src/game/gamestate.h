// The running game's state record, the game screen's layout and the pointer codes.
#pragma once

#include <SDL.h>

#include "game/rules.h"  // DIR_* and CAN_*

struct LevelSet;
struct Level;
struct Profile;
struct SetInfo;
struct GfxSet;

// The game screen: a 440-pixel board area and a 200-pixel info panel.
constexpr int screen_w = 640;
constexpr int screen_h = 480;
constexpr int panel_w = 200;
constexpr int panel_x = screen_w - panel_w;
constexpr int cell_w = 32;
constexpr int cell_h = 32;
static_assert(cell_w == RULES_CELL_PIXELS && cell_h == RULES_CELL_PIXELS, "one cell size");

// What a left tap at the pointer would do; a direction is move_dir + 2.
enum { PTR_NONE = 0, PTR_SELECT = 1, PTR_UP = 2, PTR_RIGHT = 3, PTR_DOWN = 4, PTR_LEFT = 5 };

// Clock of the animated tiles.
struct TileAnim {
    int frames;   // 4
    float speed;  // frames per millisecond
    float frame;  // 0 up to frames
    int w, h;     // one cell
};

// Clock of a selection-frame animation.
struct FrameAnim {
    int frames;
    float speed;
    float frame;
    int w, h;     // 40 x 40
};

// One animated tile of the level.
struct AnimTile {
    int x, y;        // cell
    int tile;        // its kind
    TileAnim* anim;  // the clock that drives it
};

struct GameState {
    // game: from game_start until the game loop returns
    LevelSet* level_set;       // the level set being played (borrowed)
    Profile* profile;          // the player (borrowed)
    SetInfo* set_info;         // the player's record for this level set (borrowed)
    int high_score;            // best total score of all profiles when the game began
    SDL_Surface* background;   // the screen without the moving things (owned)

    // level: reset by every level set-up
    int chapter_id, level_id;  // 0-based
    int banner_chapter;        // chapter whose banner was started last; -1 forces one
    GfxSet* gfx;               // graphics set of the chapter (borrowed)
    Level* level;              // working copy of the level (owned)
    int board_x, board_y;      // pixel of map cell (0, 0)
    AnimTile* anim_tiles;      // the level's animated tiles (owned)
    int anim_tile_count;
    bool level_solved;         // the figure is formed
    int play_ms;               // milliseconds spent in this level

    // marble: the one selected marble
    bool sel_active, moving, skip_move;
    int sel_x, sel_y;          // its cell (while moving: where the leg began)
    int sel_marble;            // its colour
    float marble_x, marble_y;  // its pixel position
    int move_dir, legal_dirs;
    int target_x, target_y;    // pixel where the leg ends
    int stop_kind;             // why the leg ends: 0, an arrow or teleport kind, 15
    float roll_frame;          // rolling frame, 0 up to 4
    int undo_x, undo_y;        // where the last move began; -1: nothing to undo
    int undo_limit;            // the allowance then

    // input
    int pointer_action;        // PTR_*
    int pointer_x, pointer_y;  // last pointer position
    bool button_released[4];   // mouse buttons 0..3 released in this pass
    int jump_chapter, jump_level;  // level picked in the panel's grid
    char status_text[64];      // the panel's status line

    // timing
    int last_ticks;            // tick count of the previous pass
    int snapshot_count;        // number of the next screenshot file

    // animation
    TileAnim arrow_anim, teleport_anim;
    FrameAnim sframe_anim, frame_anim;
    int banner_state;          // 0 appearing, 1 shown, 2 vanishing, 3 done
    float banner_alpha;        // transparency level
    int banner_wait;           // milliseconds left in state 1
    SDL_Rect banner_rect;
    char banner_text[256];
    float banner_fade_in, banner_fade_out;  // transparency levels per millisecond
    int banner_hold;           // milliseconds

    // constants
    float marble_speed;        // pixels per millisecond
    int roll_frames;
    float roll_speed;          // frames per millisecond
};

extern GameState game;  // the one running game

// Whether cell (x, y) lies inside the working level's map (and the map record): only
// those cells are ever drawn or written, whatever the level says.
bool game_in_map(int x, int y);

// The map column and row of a screen pixel. The division truncates toward zero, so up to
// 31 pixels left of or above the board still count as column or row 0.
int game_cell_x(float px);
int game_cell_y(float py);

// Gives the record its start values (none, -1, the constants, the animation clocks).
// Called by the shared-resource loading at start-up, and by tests.
void game_state_start_values(void);
