// Sound effects through SDL_mixer; everything is silent without an audio device.
#pragma once

#include <SDL_mixer.h>

extern int audio_opened;   // 1 once the device is open; no mixer call is made otherwise
extern int sound_enabled;  // run-time switch, from Config.sound_on

// Opens the device (22050 Hz, 16-bit little-endian, stereo, 256) and applies the settings.
void audio_open(void);

// Loads install_dir/sounds/<file>; null (with a message) when it cannot.
Mix_Chunk* sound_chunk_load(const char* file);

// Frees a chunk when present and the device is open.
void sound_chunk_free(Mix_Chunk* chunk);

// Plays a chunk once on the first free channel when the device is open and sound is on.
void sound_play(Mix_Chunk* chunk);

// Apply Config.sound_on / Config.volume at once (the menu's callbacks).
void sound_set_on(void);
void sound_set_volume(void);

// The mixer volume of a volume setting: volume x 16, clamped to 0..127.
int sound_mixer_volume(int volume);

// Closes the device when it is open.
void audio_close(void);
