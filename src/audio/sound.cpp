// Sound effects through SDL_mixer; everything is silent without an audio device.
#include "audio/sound.h"

#include <stdio.h>

#include <SDL.h>

#include "core/globals.h"
#include "platform/platform.h"
#include "shell/config.h"

int audio_opened = 0;   // 1 once the device is open
int sound_enabled = 1;  // copied from Config.sound_on when the device opens

int sound_mixer_volume(int volume)
{
    // Widened first: a hand-edited configuration may hold any 32-bit value.
    long long v = (long long)volume * 16;
    if (v < 0)
        v = 0;
    if (v > 127)
        v = 127;
    return (int)v;
}

void audio_open(void)
{
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256) < 0) {
        fprintf(stderr, "audio_open: can't open audio device: %s\n", Mix_GetError());
        audio_opened = 0;
        return;
    }
    audio_opened = 1;
    sound_enabled = Config.sound_on;
    if (!sound_enabled)
        Mix_Pause(-1);
    Mix_Volume(-1, sound_mixer_volume(Config.volume));
}

Mix_Chunk* sound_chunk_load(const char* file)
{
    if (!audio_opened) {
        fprintf(stderr,
                "sound_chunk_load: cannot load WAV '%s' as audio device isn't initated properly\n",
                file);
        return NULL;
    }
    char path[PLAT_PATH_MAX];
    snprintf(path, sizeof(path), "%s/sounds/%s", install_dir, file);
    Mix_Chunk* chunk = NULL;
    FILE* f = plat_open_regular(path);
    SDL_RWops* rw = f ? SDL_RWFromFP(f, 1) : NULL;
    if (f && !rw)
        fclose(f);
    if (!f)
        SDL_SetError("Couldn't open %s (missing, unreadable or not a regular file)", path);
    if (rw)
        chunk = Mix_LoadWAV_RW(rw, 1);  // the mixer closes the stream
    if (!chunk)
        fprintf(stderr, "chunk_load: couldn't load WAV '%s': %s\n", path, SDL_GetError());
    return chunk;
}

void sound_chunk_free(Mix_Chunk* chunk)
{
    if (chunk && audio_opened)
        Mix_FreeChunk(chunk);
}

void sound_play(Mix_Chunk* chunk)
{
    if (audio_opened && sound_enabled && chunk)
        Mix_PlayChannelTimed(-1, chunk, 0, -1);
}

void sound_set_on(void)
{
    if (!audio_opened)
        return;
    sound_enabled = Config.sound_on;
    if (!sound_enabled) {
        Mix_Pause(-1);
        return;
    }
    // Channels paused when sound went off would stay busy for good: the menu's own click
    // is paused by every switch to "Off", and after a few the mixer has no free channel.
    int channels = Mix_AllocateChannels(-1);
    for (int i = 0; i < channels; i++)
        if (Mix_Paused(i))
            Mix_HaltChannel(i);
}

void sound_set_volume(void)
{
    if (audio_opened)
        Mix_Volume(-1, sound_mixer_volume(Config.volume));
}

void audio_close(void)
{
    if (!audio_opened)
        return;
    Mix_CloseAudio();
    audio_opened = 0;
}
