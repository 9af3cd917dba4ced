// The sound effects: oscillators, noise and envelopes, levelled and faded so that none
// clips or clicks.
#include "sounds.h"

#include <cmath>

#include "raster.h"

namespace {

const float PI = 3.14159265f;

using Buf = std::vector<float>;

Buf silence(float ms) { return Buf(size_t(ms * SOUND_RATE / 1000), 0.0f); }

float t_of(size_t i) { return float(i) / SOUND_RATE; }

// Adds a sine whose frequency follows f(t) (Hz), shaped by env(t), starting at start_ms.
template <typename F, typename E>
void add_tone(Buf& b, float start_ms, float len_ms, F freq, E env, float amp)
{
    size_t s0 = size_t(start_ms * SOUND_RATE / 1000), n = size_t(len_ms * SOUND_RATE / 1000);
    double phase = 0;
    for (size_t i = 0; i < n && s0 + i < b.size(); i++) {
        float t = t_of(i);
        phase += 2 * PI * freq(t) / SOUND_RATE;
        b[s0 + i] += amp * env(t) * float(std::sin(phase));
    }
}

// Fast attack, exponential decay with time constant tau (seconds).
auto pluck(float attack, float tau)
{
    return [=](float t) { return (t < attack ? t / attack : 1.0f) * std::exp(-std::fmax(0.0f, t - attack) / tau); };
}

// Noise through a one-pole low-pass whose cutoff follows cut(t), shaped by env(t).
template <typename C, typename E>
void add_noise(Buf& b, float start_ms, float len_ms, C cut, E env, float amp, uint32_t seed)
{
    Rng rng(seed);
    size_t s0 = size_t(start_ms * SOUND_RATE / 1000), n = size_t(len_ms * SOUND_RATE / 1000);
    float low = 0;
    for (size_t i = 0; i < n && s0 + i < b.size(); i++) {
        float t = t_of(i);
        float k = 1 - std::exp(-2 * PI * cut(t) / SOUND_RATE);
        low += k * (rng.sym() - low);
        b[s0 + i] += amp * env(t) * low;
    }
}

// Every effect is played at the same loudness: the level is set by its RMS, not by its
// peak, so that a short tick and a long shimmer sound about as loud as each other.
const float TARGET_RMS_DB = -16.0f;
// Peaks above this are rounded off softly rather than clipped.
const float CEILING_DB = -1.5f;

float rms_of(const Buf& b)
{
    double sum = 0;
    for (float v : b)
        sum += double(v) * v;
    return float(std::sqrt(sum / double(b.size())));
}

// Rounds off everything above 70 per cent of the ceiling so that no sample passes the ceiling;
// quiet samples stay as they are.
void soft_limit(Buf& b, float ceiling)
{
    float knee = ceiling * 0.7f, room = ceiling - knee;
    for (float& v : b) {
        float a = std::fabs(v);
        if (a > knee)
            v = std::copysign(knee + room * std::tanh((a - knee) / room), v);
    }
}

// Removes any offset, fades both ends so that the first and last samples are silent,
// and brings the sound to the common loudness.
void finish(Buf& b, float fade_in_ms, float fade_out_ms)
{
    double mean = 0;
    for (float v : b)
        mean += v;
    mean /= double(b.size());
    for (float& v : b)
        v -= float(mean);
    size_t fi = size_t(fade_in_ms * SOUND_RATE / 1000), fo = size_t(fade_out_ms * SOUND_RATE / 1000);
    for (size_t i = 0; i < b.size(); i++) {
        float g = 1;
        if (i < fi)
            g = float(i) / float(fi);
        if (b.size() - 1 - i < fo)
            g = std::fmin(g, float(b.size() - 1 - i) / float(fo));
        b[i] *= g * g;
    }
    float target = std::pow(10.0f, TARGET_RMS_DB / 20), ceiling = std::pow(10.0f, CEILING_DB / 20);
    // Limiting lowers the RMS a little, so level and limit again until both hold.
    for (int pass = 0; pass < 6; pass++) {
        float rms = rms_of(b);
        if (rms <= 0)
            return;
        for (float& v : b)
            v *= target / rms;
        soft_limit(b, ceiling);
    }
}

Buf click()
{
    Buf b = silence(32);
    add_tone(b, 0, 32, [](float) { return 2400.0f; }, pluck(0.0008f, 0.004f), 0.6f);
    add_tone(b, 0, 32, [](float) { return 950.0f; }, pluck(0.0008f, 0.007f), 0.5f);
    add_noise(b, 0, 6, [](float) { return 6000.0f; }, pluck(0.0003f, 0.0015f), 0.5f, 17);
    finish(b, 1.5f, 8);
    return b;
}

Buf select_()
{
    Buf b = silence(72);
    auto env = [](float t) { return std::fmin(1.0f, t / 0.003f) * std::exp(-t / 0.022f); };
    add_tone(b, 0, 34, [](float) { return 880.0f; }, env, 0.6f);
    add_tone(b, 0, 34, [](float) { return 1760.0f; }, env, 0.12f);
    add_tone(b, 30, 42, [](float) { return 1318.5f; }, env, 0.6f);
    add_tone(b, 30, 42, [](float) { return 2637.0f; }, env, 0.12f);
    finish(b, 2, 10);
    return b;
}

Buf stop()
{
    // A glass marble settling: a bright tock over a soft thud.
    Buf b = silence(160);
    add_tone(b, 0, 160, [](float) { return 640.0f; }, pluck(0.001f, 0.03f), 0.5f);
    add_tone(b, 0, 160, [](float) { return 1710.0f; }, pluck(0.001f, 0.012f), 0.25f);
    add_tone(b, 0, 160, [](float t) { return 150.0f - 40 * t; }, pluck(0.002f, 0.05f), 0.7f);
    add_noise(b, 0, 10, [](float) { return 3000.0f; }, pluck(0.0005f, 0.002f), 0.4f, 23);
    finish(b, 1, 40);
    return b;
}

Buf teleport()
{
    // A rising shimmer: two voices a fifth apart sweeping up with a quick flutter, and a
    // sparkle of little bell tones on top. Only pure tones: no noise, so no hiss.
    Buf b = silence(520);
    auto sweep = [](float base) {
        return [=](float t) { return base * std::pow(6.0f, t / 0.5f) * (1 + 0.02f * std::sin(2 * PI * 31 * t)); };
    };
    auto env = [](float t) {
        float a = std::fmin(1.0f, t / 0.05f), r = std::fmin(1.0f, (0.52f - t) / 0.2f);
        return a * std::fmax(0.0f, r) * (0.75f + 0.25f * std::sin(2 * PI * 24 * t));
    };
    add_tone(b, 0, 520, sweep(260), env, 0.5f);
    add_tone(b, 0, 520, sweep(390), env, 0.35f);
    add_tone(b, 0, 520, sweep(520), env, 0.08f);
    Rng rng(29);
    for (int i = 0; i < 14; i++) {
        float at = 30 + i * 30 + rng.unit() * 12;
        // Each sparkle sits an octave or so above the sweep at that moment.
        float f = 260 * std::pow(6.0f, at / 500) * (2.0f + rng.unit());
        f = std::fmin(f, 3600.0f);
        add_tone(b, at, 60, [=](float) { return f; }, pluck(0.003f, 0.018f), 0.09f);
    }
    finish(b, 3, 60);
    return b;
}

Buf explode()
{
    // A wall breaking: a burst of noise that darkens, crackles and a low rumble.
    Buf b = silence(720);
    add_noise(b, 0, 720, [](float t) { return 5000 * std::exp(-t / 0.12f) + 300; }, pluck(0.003f, 0.16f), 1.0f, 31);
    add_tone(b, 0, 720, [](float t) { return 70.0f - 30 * t; }, pluck(0.005f, 0.2f), 0.6f);
    Rng rng(37);
    for (int i = 0; i < 26; i++) {
        float at = rng.unit() * rng.unit() * 450;
        add_noise(b, at, 8, [](float) { return 7000.0f; }, pluck(0.0003f, 0.0018f), 0.5f * (1 - at / 500), 41 + i);
    }
    finish(b, 1.5f, 120);
    return b;
}

Buf alarm()
{
    // Two soft beeps, the second a fourth lower: it repeats every second near the end of
    // a level, so it is kept low in pitch, round in tone and free of sharp overtones.
    Buf b = silence(220);
    auto env = [](float t) {
        float rise = smooth(0.0f, 0.010f, t), fall = smooth(0.080f, 0.050f, t);
        return rise * fall;
    };
    const float notes[2] = {784.0f, 587.3f};
    for (int i = 0; i < 2; i++) {
        float f = notes[i];
        add_tone(b, i * 105.0f, 85, [=](float) { return f; }, env, 0.6f);
        add_tone(b, i * 105.0f, 85, [=](float) { return 2 * f; }, env, 0.08f);
    }
    finish(b, 2, 10);
    return b;
}

Buf arrow()
{
    // A quick upward zip as the marble is turned.
    Buf b = silence(130);
    auto env = [](float t) { return std::fmin(1.0f, t / 0.006f) * std::exp(-t / 0.045f); };
    add_tone(b, 0, 130, [](float t) { return 420 + 5200 * t; }, env, 0.6f);
    add_tone(b, 0, 130, [](float t) { return 840 + 10400 * t; }, env, 0.15f);
    add_noise(b, 0, 30, [](float) { return 4000.0f; }, pluck(0.001f, 0.006f), 0.15f, 43);
    finish(b, 2, 30);
    return b;
}

Buf score()
{
    // A bright two-note chime, short enough to repeat quickly while the score counts.
    Buf b = silence(200);
    auto bell = [](float tau) { return pluck(0.002f, tau); };
    add_tone(b, 0, 60, [](float) { return 1318.5f; }, bell(0.03f), 0.45f);
    add_tone(b, 45, 155, [](float) { return 1975.5f; }, bell(0.05f), 0.5f);
    add_tone(b, 45, 155, [](float) { return 3951.0f; }, bell(0.025f), 0.12f);
    add_tone(b, 45, 155, [](float) { return 5270.0f; }, bell(0.015f), 0.06f);
    finish(b, 1.5f, 40);
    return b;
}

void put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void put32(std::vector<uint8_t>& v, uint32_t x)
{
    put16(v, x & 0xffff);
    put16(v, x >> 16);
}

}  // namespace

std::vector<uint8_t> wav_encode(const std::vector<float>& samples)
{
    uint32_t data = uint32_t(samples.size()) * 2;
    std::vector<uint8_t> v;
    v.reserve(44 + data);
    for (char c : {'R', 'I', 'F', 'F'})
        v.push_back(uint8_t(c));
    put32(v, 36 + data);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        v.push_back(uint8_t(c));
    put32(v, 16);
    put16(v, 1);  // PCM
    put16(v, 1);  // mono
    put32(v, SOUND_RATE);
    put32(v, SOUND_RATE * 2);
    put16(v, 2);
    put16(v, 16);
    for (char c : {'d', 'a', 't', 'a'})
        v.push_back(uint8_t(c));
    put32(v, data);
    for (float s : samples) {
        float c = s < -1 ? -1 : (s > 1 ? 1 : s);
        int q = int(std::lround(c * 32767.0f));
        put16(v, uint32_t(uint16_t(int16_t(q))));
    }
    return v;
}

std::vector<Sound> make_sounds()
{
    return {
        {"teleport.wav", teleport()}, {"select.wav", select_()}, {"stop.wav", stop()},   {"click.wav", click()},
        {"explode.wav", explode()},   {"alarm.wav", alarm()},    {"arrow.wav", arrow()}, {"score.wav", score()},
    };
}
