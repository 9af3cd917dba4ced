// The settings record and its 68-byte file in the configuration folder.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The record is the file: 68 bytes, these fields at these offsets, little-endian.
struct ConfigRecord {
    char profile_name[12];   // name given to a profile made from the menu
    int32_t profile_index;   // current profile in the profile list
    int32_t levelset_index;  // current level set in the level-set list
    int32_t sound_on;        // 0 off, 1 on
    int32_t volume;          // 1..8
    int32_t animations;      // animated tiles and effects, 0 off, 1 on
    int32_t reserved;        // never read; kept as stored
    int32_t fullscreen;      // 0 windowed, 1 full screen
    int32_t dim_effect;      // screen fades, 0 off, 1 on
    int32_t difficulty;      // DIFFICULTY_EASY ... DIFFICULTY_BRAINSTORM
    int32_t key_up;          // SDL key symbols of the game's keys
    int32_t key_down;
    int32_t key_left;
    int32_t key_right;
    int32_t key_undo;
};

enum { CONFIG_FILE_SIZE = 68 };

extern ConfigRecord Config;  // the settings, edited in place by the menus
extern char config_dir[600];   // the folder korvex inside the documents folder
extern char config_path[700];  // config_dir + "/pellix.conf"

// Forms config_dir and config_path and makes sure the folder exists. Called once at start-up.
void cfg_set_dir(void);

// Fills Config from the file, or with the defaults. Called once at start-up.
void cfg_load(void);

// Writes the defaults into Config (levelset_index and name bytes 8..11 stay).
void cfg_defaults(void);

// Writes Config back through a temporary file; a failure keeps the old file, silently.
void cfg_save(void);
