// Weak stand-ins for the sound module while src/audio/sound.cpp is not in the tree;
// they switch themselves off once it is, so the tests then run the real module.
// Delete this file when the sound module is in.
#if !__has_include("audio/sound.cpp")
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include "audio/sound.h"
#include "shell/app.h"
#include "shell/config.h"
#include "shell/video.h"

// A weak definition yields to an ordinary one at link time, so a real module linked alongside
// causes no duplicate symbols.
#define WEAK __attribute__((weak))

WEAK int audio_opened = 0;
WEAK int sound_enabled = 1;

WEAK void audio_open(void)
{
    // 256 frames at 22050 Hz is about 12 ms of buffer. On failure audio_opened stays 0, which
    // turns the other functions here into no-ops or a NULL result.
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256) < 0) {
        fprintf(stderr, "audio_open: can't open audio device: %s\n", SDL_GetError());
        audio_opened = 0;
        return;
    }
    audio_opened = 1;
    sound_enabled = Config.sound_on;
    if (!sound_enabled)
        Mix_Pause(-1);
    Mix_Volume(-1, sound_mixer_volume(Config.volume));
}

WEAK Mix_Chunk* sound_chunk_load(const char* file)
{
    if (!audio_opened) {
        fprintf(stderr,
                "sound_chunk_load: cannot load WAV '%s' as audio device isn't initated "
                "properly\n",
                file);
        return NULL;
    }
    char path[600];
    snprintf(path, sizeof(path), "%s/sounds/%s", install_dir, file);
    // The final 1 makes SDL_mixer close the file handle itself, whether or not the load succeeds.
    Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromFile(path, "rb"), 1);
    if (!c)
        fprintf(stderr, "chunk_load: couldn't load WAV '%s': %s\n", path, SDL_GetError());
    return c;
}

WEAK void sound_chunk_free(Mix_Chunk* chunk)
{
    // Does nothing once the mixer is closed, so chunks have to be freed before audio_close.
    if (chunk && audio_opened)
        Mix_FreeChunk(chunk);
}

WEAK void sound_play(Mix_Chunk* chunk)
{
    if (audio_opened && sound_enabled && chunk)
        Mix_PlayChannel(-1, chunk, 0);
}

WEAK void sound_set_on(void)
{
    if (!audio_opened)
        return;
    sound_enabled = Config.sound_on;
    if (!sound_enabled)
        Mix_Pause(-1);
}

WEAK int sound_mixer_volume(int volume)
{
    // Maps 6 to 96, and 8 to 128, which is capped at 127. Negatives become 0 because Mix_Volume
    // treats a negative volume as a query and sets nothing.
    int v = volume * 16;
    return v < 0 ? 0 : v > 127 ? 127 : v;
}

WEAK void sound_set_volume(void)
{
    if (audio_opened)
        Mix_Volume(-1, sound_mixer_volume(Config.volume));
}

WEAK void audio_close(void)
{
    if (audio_opened) {
        Mix_CloseAudio();
        audio_opened = 0;
    }
}

#endif
