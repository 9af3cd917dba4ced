// The sound effects: they load through SDL_mixer, and their length and level (measured
// from the samples) stay within what the game needs.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>

#include "assetfiles.h"
#include "support/testutil.h"

namespace {

struct Wav {
    int rate = 0, channels = 0, bits = 0;
    std::vector<int> samples;  // interleaved
};

int le16(const std::string& b, size_t at) { return int(int16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8)); }
uint32_t u32(const std::string& b, size_t at)
{
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

Wav parse(const std::string& b)
{
    Wav w;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return w;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t len = u32(b, at + 4);
        if (b.compare(at, 4, "fmt ") == 0 && len >= 16 && le16(b, at + 8) == 1) {
            w.channels = le16(b, at + 10);
            w.rate = int(u32(b, at + 12));
            w.bits = le16(b, at + 22);
        } else if (b.compare(at, 4, "data") == 0 && at + 8 + len <= b.size()) {
            for (size_t i = 0; i + 1 < len; i += 2)
                w.samples.push_back(le16(b, at + 8 + i));
        }
        at += 8 + len + (len & 1);
    }
    return w;
}

const char* const SOUNDS[] = {"teleport.wav", "select.wav", "stop.wav",  "click.wav",
                              "explode.wav",  "alarm.wav",  "arrow.wav", "score.wav"};

TEST(Sounds, LoadThroughTheMixer)
{
    // The test driver's environment list does not always reach the tests: make sure.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256), 0) << Mix_GetError();
    for (const char* name : SOUNDS) {
        std::string path = data_dir() + "/sounds/" + name;
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
        EXPECT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
        if (chunk) {
            // 4 bytes per frame in the mixer's stereo 16-bit form.
            EXPECT_GT(chunk->alen, 22050u * 4 / 100) << name;
            Mix_FreeChunk(chunk);
        }
    }
    Mix_CloseAudio();
    SDL_Quit();
}

TEST(Sounds, AreShortLevelledAndStartAndEndInSilence)
{
    for (const char* name : SOUNDS) {
        Wav w = parse(read_file(data_dir() + "/sounds/" + name));
        ASSERT_EQ(w.rate, 22050) << name;
        ASSERT_EQ(w.bits, 16) << name;
        ASSERT_TRUE(w.channels == 1 || w.channels == 2) << name;
        ASSERT_FALSE(w.samples.empty()) << name;
        double ms = 1000.0 * w.samples.size() / w.channels / w.rate;
        bool quick = std::string(name) == "click.wav" || std::string(name) == "select.wav";
        EXPECT_LT(ms, quick ? 80.0 : 1000.0) << name;
        EXPECT_GT(ms, 15.0) << name;
        int peak = 0;
        for (int s : w.samples)
            peak = std::max(peak, std::abs(s));
        double db = 20 * std::log10(peak / 32768.0);
        EXPECT_GE(db, -6.0) << name;
        EXPECT_LE(db, -1.0) << name;
        // No click: the first and last millisecond ramp from and to silence.
        size_t edge = size_t(w.rate / 1000 * w.channels);
        EXPECT_LT(std::abs(w.samples.front()), 64) << name;
        EXPECT_LT(std::abs(w.samples.back()), 64) << name;
        for (size_t i = 0; i < edge; i++) {
            EXPECT_LT(std::abs(w.samples[i]), peak / 2) << name << " starts with a click";
            EXPECT_LT(std::abs(w.samples[w.samples.size() - 1 - i]), peak / 4) << name << " ends with a click";
        }
    }
}

}  // namespace
