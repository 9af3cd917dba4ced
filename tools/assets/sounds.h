// The sound effects: short synthesised sounds written as 16-bit mono WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum { SOUND_RATE = 22050 };

// A WAV file (PCM, 16-bit, mono) of samples in -1 .. 1.
std::vector<uint8_t> wav_encode(const std::vector<float>& samples);

struct Sound {
    const char* file;  // name in the sounds folder
    std::vector<float> samples;
};

// The eight effects, each shaped, levelled to the same loudness (RMS) and faded at both ends.
std::vector<Sound> make_sounds();
