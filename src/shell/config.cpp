// The configuration record: defaults, loading and saving its 68 raw bytes.
#include "shell/config.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "base/dirreader.h"
#include "base/safefile.h"
#include "core/codes.h"
#include "platform/platform.h"

// Keeps the settings in one global record and moves them to and from a fixed-size binary file.
// cfg_set_dir must run first, because cfg_load and cfg_save both use the config_path it forms.
// Loading ends either with a whole record taken from the file or with cfg_defaults; saving writes
// whatever Config holds at that moment. Both directions walk the same field table, so the byte
// layout is decided in one place.
ConfigRecord Config;   // the settings of this run
char config_dir[600];  // folder of the configuration file
char config_path[700]; // the configuration file

// The size alone would not notice two int32_t fields changing places, so each offset is pinned as
// well.
static_assert(sizeof(ConfigRecord) == CONFIG_FILE_SIZE, "the record is the file");
static_assert(offsetof(ConfigRecord, profile_name) == 0, "layout");
static_assert(offsetof(ConfigRecord, profile_index) == 12, "layout");
static_assert(offsetof(ConfigRecord, levelset_index) == 16, "layout");
static_assert(offsetof(ConfigRecord, sound_on) == 20, "layout");
static_assert(offsetof(ConfigRecord, volume) == 24, "layout");
static_assert(offsetof(ConfigRecord, animations) == 28, "layout");
static_assert(offsetof(ConfigRecord, reserved) == 32, "layout");
static_assert(offsetof(ConfigRecord, fullscreen) == 36, "layout");
static_assert(offsetof(ConfigRecord, dim_effect) == 40, "layout");
static_assert(offsetof(ConfigRecord, difficulty) == 44, "layout");
static_assert(offsetof(ConfigRecord, key_up) == 48, "layout");
static_assert(offsetof(ConfigRecord, key_down) == 52, "layout");
static_assert(offsetof(ConfigRecord, key_left) == 56, "layout");
static_assert(offsetof(ConfigRecord, key_right) == 60, "layout");
static_assert(offsetof(ConfigRecord, key_undo) == 64, "layout");

// The integer fields in file order, after the 12 name bytes.
static int32_t ConfigRecord::*const config_fields[] = {
    &ConfigRecord::profile_index, &ConfigRecord::levelset_index, &ConfigRecord::sound_on,
    &ConfigRecord::volume,        &ConfigRecord::animations,     &ConfigRecord::reserved,
    &ConfigRecord::fullscreen,    &ConfigRecord::dim_effect,     &ConfigRecord::difficulty,
    &ConfigRecord::key_up,        &ConfigRecord::key_down,       &ConfigRecord::key_left,
    &ConfigRecord::key_right,     &ConfigRecord::key_undo,
};
// With 14 entries this is 12 + 4 * 14 = 68. It checks the number of entries only: their order must
// be kept by hand, since an entry's position decides its place in the file.
static_assert(12 + 4 * sizeof(config_fields) / sizeof(config_fields[0]) == CONFIG_FILE_SIZE,
              "every field is listed");

// The record as the 68 bytes of the file, little-endian whatever the machine.
static void cfg_to_bytes(const ConfigRecord* config, unsigned char bytes[CONFIG_FILE_SIZE])
{
    memcpy(bytes, config->profile_name, 12);
    int i = 0;
    for (int32_t ConfigRecord::*field : config_fields) {
        // Unsigned, so that the shifts are well defined for negative values too. key_up is entry 9
        // and starts at byte 12 + 9 * 4 = 48; its default 273 (0x111) is stored as 11 01 00 00 in
        // hex.
        uint32_t v = (uint32_t)(config->*field);
        for (int b = 0; b < 4; b++)
            bytes[12 + i * 4 + b] = (unsigned char)(v >> (8 * b));
        i++;
    }
}

// The inverse of cfg_to_bytes. Values are taken as they stand, without range checks, so callers
// check an index before using it.
static void cfg_from_bytes(ConfigRecord* config, const unsigned char bytes[CONFIG_FILE_SIZE])
{
    memcpy(config->profile_name, bytes, 12);
    int i = 0;
    for (int32_t ConfigRecord::*field : config_fields) {
        uint32_t v = 0;
        for (int b = 0; b < 4; b++)
            v |= (uint32_t)bytes[12 + i * 4 + b] << (8 * b);
        config->*field = (int32_t)v;
        i++;
    }
}

void cfg_set_dir(void)
{
    char documents[512];
    if (plat_documents_dir(documents, sizeof(documents)) != 0)
        snprintf(documents, sizeof(documents), ".");
    // The buffers grow from 512 to 600 to 700 bytes, so neither the folder nor the file name
    // appended here can be cut off.
    snprintf(config_dir, sizeof(config_dir), "%s/korvex", documents);
    // Opening the folder serves only as a test that it exists; nothing is read from it.
    DirReader* reader = dir_open(config_dir);
    if (!reader) {
        fprintf(stderr, "Config directory ~/.korvex not found. Creating it.\n");
        plat_make_dirs(config_dir);
    } else {
        dir_close(reader);
    }
    snprintf(config_path, sizeof(config_path), "%s/pellix.conf", config_dir);
}

// Config is a global and starts zeroed, so a field not assigned here is 0 when the defaults stand
// in for a file at start-up.
void cfg_defaults(void)
{
    memcpy(Config.profile_name, DEFAULT_PROFILE_NAME, sizeof(DEFAULT_PROFILE_NAME));
    Config.profile_index = 0;
    Config.sound_on = 1;
    Config.volume = 6;
    Config.animations = 1;
    Config.reserved = 1;
    Config.fullscreen = 1;
    Config.dim_effect = 1;
    Config.difficulty = DIFFICULTY_NORMAL;
    Config.key_up = 273;
    Config.key_down = 274;
    Config.key_left = 276;
    Config.key_right = 275;
    Config.key_undo = 284;
}

void cfg_load(void)
{
    printf("loading configuration...\n");
    FILE* file = plat_open_regular(config_path);
    if (!file) {
        printf("cfg file '%s' not found; using defaults\n", config_path);
        cfg_defaults();
        return;
    }
    long long size = plat_file_size(config_path);
    // Checked before any reading: a file of 69 bytes would otherwise pass as a record by its first
    // 68.
    if ((uint32_t)size != CONFIG_FILE_SIZE) {
        fprintf(stderr, "config file '%s' corrupted... using defaults\n", config_path);
        cfg_defaults();
        fclose(file);
        return;
    }
    unsigned char bytes[CONFIG_FILE_SIZE];
    if (fread(bytes, 1, 5, file) == 5 && memcmp(bytes, "ascii", 5) == 0) {
        printf("cfg file '%s' in ascii but raw binary data expected; using defaults\n",
               config_path);
        cfg_defaults();
        fclose(file);
        return;
    }
    // The test above consumed five bytes; without going back, only 63 would be left and the full
    // read would fail.
    rewind(file);
    if (fread(bytes, 1, CONFIG_FILE_SIZE, file) == CONFIG_FILE_SIZE)
        cfg_from_bytes(&Config, bytes);
    else
        cfg_defaults();  // the file shrank under us: never take half a record
    fclose(file);
}

void cfg_save(void)
{
    unsigned char bytes[CONFIG_FILE_SIZE];
    cfg_to_bytes(&Config, bytes);
    safe_write_file(config_path, bytes, sizeof(bytes));
}
