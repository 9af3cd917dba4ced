// Sound effects: opening the device, the volume mapping, sound on and off, loading
// failures with their messages, and a chunk that really reaches the output.
#include "audio/sound.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <SDL.h>

#include "shell/config.h"

#include "core/globals.h"
#include "support/testutil.h"

namespace {

// A mono 16-bit PCM WAV of a loud tone, long enough to be still playing while a test looks.
std::string tone_wav(int ms)
{
    // The default use, 1500 ms, gives 22050 * 1500 / 1000 = 33075 samples, which is 66150 bytes of
    // data.
    const int rate = 22050;
    int samples = rate * ms / 1000;
    std::string data;
    for (int i = 0; i < samples; i++) {
        // A peak of 12000 fits 16 bits. The two masks store the low byte first, and negative
        // values come out in two's complement.
        int v = (int)(12000 * std::sin(i * 2 * M_PI * 440 / rate));
        data += (char)(v & 0xff);
        data += (char)((v >> 8) & 0xff);
    }
    auto le16 = [](int v) { return bytes_of({v & 0xff, (v >> 8) & 0xff}); };
    // The RIFF length leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the fmt chunk
    // and 8 for the data header make 36, plus the samples.
    std::string wav = "RIFF" + le32(36 + (int)data.size()) + "WAVE";
    // In order: PCM, one channel, frames per second, bytes per second, bytes per frame, bits per
    // sample.
    wav += "fmt " + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
    wav += "data" + le32((int)data.size()) + data;
    return wav;
}

// Each test starts with the audio subsystem closed, its own driver and a sound folder.
class SoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        // SDL picks the driver when the audio subsystem starts, so it must be down before a test
        // names another one.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The mixer marks a paused channel with the tick count, so a pause within SDL's
        // first millisecond would not count as one: start the clock and let it run.
        SDL_Init(0);
        SDL_Delay(2);
        // These globals outlive a test, so each one gets known values here instead of what the
        // last test left.
        audio_opened = 0;
        sound_enabled = 1;
        cfg_defaults();
        Config.sound_on = 1;
        Config.volume = 8;
        // The loader builds its paths from install_dir plus "/sounds/", so pointing it at the
        // temporary folder keeps the game's real sounds out.
        snprintf(install_dir, sizeof(install_dir), "%s", data.path().c_str());
        make_dirs(data.file("sounds"));
        write_file(data.file("sounds/tone.wav"), tone_wav(1500));
    }

    void TearDown() override
    {
        // Some tests have already closed the device or never got one, so a repeated audio_close
        // has to be harmless.
        audio_close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The environment belongs to the whole process: without this a later test would inherit
        // "disk" or the bogus driver.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Takes effect only when called before audio_open.
    static void use_driver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }

    TempDir data;
};

TEST(SoundVolume, SettingTimesSixteenClampedToTheMixerRange)
{
    // 7 * 16 = 112 passes through, while 8 * 16 = 128 is cut to 127. Multiplying INT_MAX or
    // INT_MIN by 16 would overflow an int, so the extremes check that the clamp copes with them.
    struct Case {
        int setting, mixer;
    } cases[] = {{1, 16}, {2, 32}, {7, 112}, {8, 127}, {9, 127}, {0, 0},
                 {-3, 0}, {INT_MAX, 127}, {INT_MIN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(sound_mixer_volume(c.setting), c.mixer) << "setting " << c.setting;
}

TEST_F(SoundTest, OpenAppliesTheVolumeAndTheVolumeCallbackChangesIt)
{
    Config.volume = 8;
    Captured c = capture([] { audio_open(); });
    EXPECT_EQ(c.err, "");
    ASSERT_EQ(audio_opened, 1);
    EXPECT_EQ(sound_enabled, 1);
    // A volume of -1 only asks, and channel -1 gives the average over the channels.
    EXPECT_EQ(Mix_Volume(-1, -1), 127);
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The return value counts how often the device was opened, so 1 also rules out a second open.
    ASSERT_EQ(Mix_QuerySpec(&freq, &format, &channels), 1);
    EXPECT_EQ(freq, 22050);
    EXPECT_EQ(format, AUDIO_S16LSB);
    EXPECT_EQ(channels, 2);

    Config.volume = 1;
    sound_set_volume();
    EXPECT_EQ(Mix_Volume(-1, -1), 16);
}

TEST_F(SoundTest, SoundOffInTheConfigurationOpensSilentAndSwitchingOnPlays)
{
    Config.sound_on = 0;
    audio_open();
    ASSERT_EQ(audio_opened, 1);
    EXPECT_EQ(sound_enabled, 0);
    Mix_Chunk* tone = sound_chunk_load("tone.wav");
    ASSERT_NE(tone, nullptr);
    sound_play(tone);
    EXPECT_EQ(Mix_Playing(-1), 0);

    Config.sound_on = 1;
    sound_set_on();
    EXPECT_EQ(sound_enabled, 1);
    sound_play(tone);
    EXPECT_EQ(Mix_Playing(-1), 1);
    // The tone lasts 1500 ms and is still on its channel, so it is stopped before its chunk is
    // freed.
    Mix_HaltChannel(-1);
    sound_chunk_free(tone);
}

TEST_F(SoundTest, SwitchingOffPausesWhatPlaysAndNeverUsesUpTheChannels)
{
    audio_open();
    Mix_Chunk* tone = sound_chunk_load("tone.wav");
    ASSERT_NE(tone, nullptr);
    sound_play(tone);
    Config.sound_on = 0;
    sound_set_on();
    // With -1 both queries return a count of channels. Mix_Playing includes paused ones, hence the
    // 1 below although nothing is heard.
    EXPECT_EQ(Mix_Paused(-1), 1);
    sound_play(tone);  // sound is off: nothing new starts
    EXPECT_EQ(Mix_Playing(-1), 1);

    // Each switch to "Off" cuts a sound short; the channels must not fill up with them.
    int channels = Mix_AllocateChannels(-1);
    // Two rounds more than there are channels: if every round left a paused sound behind, the last
    // ones would find no free channel.
    for (int i = 0; i < channels + 2; i++) {
        Config.sound_on = 1;
        sound_set_on();
        sound_play(tone);
        Config.sound_on = 0;
        sound_set_on();
    }
    Config.sound_on = 1;
    sound_set_on();
    sound_play(tone);
    int sounding = 0;
    // A paused channel still counts as playing, so both queries are needed to find the audible
    // ones.
    for (int i = 0; i < channels; i++)
        if (Mix_Playing(i) && !Mix_Paused(i))
            sounding++;
    EXPECT_EQ(sounding, 1);
    Mix_HaltChannel(-1);
    sound_chunk_free(tone);
}

TEST_F(SoundTest, NoDeviceReportsOnceAndEveryLaterCallDoesNothing)
{
    use_driver("no-such-driver");
    Config.volume = 3;
    Captured c = capture([] { audio_open(); });
    // rfind with position 0 is a prefix test; the rest of the line is SDL's own wording.
    EXPECT_EQ(c.err.rfind("audio_open: can't open audio device: ", 0), 0u) << c.err;
    EXPECT_EQ(std::count(c.err.begin(), c.err.end(), '\n'), 1);
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(audio_opened, 0);

    Mix_Chunk* chunk = nullptr;
    // The temporary folder has no alarm.wav, yet the message is about the device: that check comes
    // before the file is looked for.
    c = capture([&] { chunk = sound_chunk_load("alarm.wav"); });
    EXPECT_EQ(chunk, nullptr);
    EXPECT_EQ(c.err, "sound_chunk_load: cannot load WAV 'alarm.wav' as audio device isn't "
                     "initated properly\n");

    // Settings change the configuration only; the run-time switch keeps its value.
    Config.sound_on = 0;
    c = capture([] {
        sound_set_on();
        sound_set_volume();
        sound_play(nullptr);
        sound_chunk_free(nullptr);
        audio_close();
    });
    EXPECT_EQ(sound_enabled, 1);
    EXPECT_EQ(c.out + c.err, "");
}

TEST_F(SoundTest, MissingOrBrokenFileNamesTheFullPath)
{
    audio_open();
    write_file(data.file("sounds/broken.wav"), "RIFF not really");
    write_file(data.file("sounds/empty.wav"), "");
    for (const char* name : {"alarm.wav", "broken.wav", "empty.wav"}) {
        Mix_Chunk* chunk = nullptr;
        Captured c = capture([&] { chunk = sound_chunk_load(name); });
        EXPECT_EQ(chunk, nullptr);
        // SetUp writes only tone.wav, so alarm.wav stands for the missing file.
        std::string head = "chunk_load: couldn't load WAV '" + data.path() + "/sounds/" + name + "': ";
        EXPECT_EQ(c.err.rfind(head, 0), 0u) << c.err;
        // The extra 1 is the line feed, so something must stand between the prefix and the end of
        // the line.
        EXPECT_GT(c.err.size(), head.size() + 1) << "the SDL error text is missing";
        EXPECT_EQ(std::count(c.err.begin(), c.err.end(), '\n'), 1);
    }
}

TEST_F(SoundTest, PlayedChunkReachesTheDiskDriverOutput)
{
    std::string out = data.file("mix.raw");
    use_driver("disk");
    // The disk driver writes the mix to this file instead of a device. It reads both variables
    // while opening, so they are set before audio_open.
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    audio_open();
    ASSERT_EQ(audio_opened, 1);
    Mix_Chunk* tone = sound_chunk_load("tone.wav");
    ASSERT_NE(tone, nullptr);
    sound_play(tone);
    // Mixing runs on SDL's own thread, so the test only has to wait for some buffers to be
    // written.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Mix_HaltChannel(-1);
    sound_chunk_free(tone);
    // Closing comes before reading, so that the output file is complete.
    audio_close();
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");

    std::string raw = read_file(out);
    ASSERT_GT(raw.size(), 1000u);
    int loud = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        // Low byte first, as in AUDIO_S16LSB. The unsigned casts stop a byte above 127 from
        // spreading its sign into the high half.
        int16_t v = (int16_t)((unsigned char)raw[i] | ((unsigned char)raw[i + 1] << 8));
        if (std::abs(v) > 1000)
            loud++;
    }
    EXPECT_GT(loud, 100) << "the mix stayed silent";
}

}  // namespace
