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
        // Levelled by loudness, so a steady tone peaks lower than a click does.
        double db = 20 * std::log10(peak / 32768.0);
        EXPECT_GE(db, -12.0) << name;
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

double rms_db(const Wav& w)
{
    double sum = 0;
    for (int s : w.samples)
        sum += double(s) * s;
    return 10 * std::log10(sum / double(w.samples.size()) / (32768.0 * 32768.0));
}

// The loudness sox reports as "RMS lev dB": no effect may stand out from the others.
TEST(Sounds, AreEquallyLoud)
{
    double lo = 1e9, hi = -1e9;
    std::string loud, quiet;
    for (const char* name : SOUNDS) {
        Wav w = parse(read_file(data_dir() + "/sounds/" + name));
        ASSERT_FALSE(w.samples.empty()) << name;
        double db = rms_db(w);
        if (db > hi) {
            hi = db;
            loud = name;
        }
        if (db < lo) {
            lo = db;
            quiet = name;
        }
    }
    EXPECT_LE(hi - lo, 3.0) << loud << " at " << hi << " dB, " << quiet << " at " << lo << " dB";
}

// Share of a sound's energy above a frequency, from Hann-windowed frames of 1024 samples.
double energy_above(const Wav& w, double hz)
{
    const size_t n = 1024;
    const double pi = 3.14159265358979;
    std::vector<double> frame(n);
    double above = 0, total = 0;
    for (size_t start = 0; start + n <= w.samples.size(); start += n / 2) {
        for (size_t i = 0; i < n; i++)
            frame[i] = w.samples[start + i] * (0.5 - 0.5 * std::cos(2 * pi * i / (n - 1)));
        for (size_t k = 1; k < n / 2; k++) {
            double re = 0, im = 0;
            for (size_t i = 0; i < n; i++) {
                re += frame[i] * std::cos(2 * pi * k * i / n);
                im -= frame[i] * std::sin(2 * pi * k * i / n);
            }
            double e = re * re + im * im;
            total += e;
            if (k * double(w.rate) / n > hz)
                above += e;
        }
    }
    return total > 0 ? above / total : 0;
}

// The alarm repeats every second near the end of a level, so it must not be shrill; the
// teleport is a clean shimmer of tones, not a hiss of noise over the whole band.
TEST(Sounds, AlarmIsMellowAndTeleportHasNoHiss)
{
    struct Case {
        const char* file;
        double hz, share;
    } cases[] = {{"alarm.wav", 2000, 0.01}, {"teleport.wav", 4000, 1e-5}};
    for (const Case& c : cases) {
        Wav w = parse(read_file(data_dir() + "/sounds/" + c.file));
        ASSERT_GT(w.samples.size(), 2048u) << c.file;
        EXPECT_LT(energy_above(w, c.hz), c.share) << c.file << " above " << c.hz << " Hz";
    }
}

}  // namespace
