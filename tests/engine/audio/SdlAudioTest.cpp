/*
 * Checks the SDL side of the audio: sound files built in memory byte by byte are loaded and
 * compared with the samples that went in, a streamed track is compared with its whole decode, and
 * the backend is started with and without a usable driver. SDL's driver is chosen through an
 * environment variable that is set for the length of a test, so no sound hardware is needed.
 * Loader and backend both use SDL's audio, which the tests treat as shared state: some skip when
 * it can't start or is already running. Captured log lines show that failures give warnings.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipLoader.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestClips.h"

namespace td {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) _old = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        // A variable that was unset is removed again, not left behind as an empty string; the
        // optional keeps the two cases apart.
        if (_old) setenv(_name.c_str(), _old->c_str(), 1);
        else unsetenv(_name.c_str());
    }

private:
    std::string _name;
    std::optional<std::string> _old;
};

// Appends the low bytes of the value, lowest first. Negative samples arrive in two's complement,
// so -1000 in two bytes becomes 18 FC.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// The same with the highest byte first, as AIFF stores its numbers: -1000 becomes FC 18.
void PutBe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// Chunk names are four characters without a terminator, so the tag must have at least four.
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A PCM WAV; 8-bit samples are stored unsigned, as the format wants.
std::vector<std::uint8_t> MakeWav(const std::vector<int>& samples, int channels, int rate, int bits) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * bits / 8);
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    // The size of all that follows this field: 4 for WAVE, 8 + 16 for the format chunk, 8 for the
    // data chunk's header, then the samples.
    PutLe(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe(out, 16, 4);
    // Format 1 is uncompressed PCM.
    PutLe(out, 1, 2);
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    PutLe(out, rate * channels * bits / 8, 4);
    PutLe(out, channels * bits / 8, 2);
    PutLe(out, bits, 2);
    PutTag(out, "data");
    PutLe(out, dataBytes, 4);
    // Eight-bit values move up by 128: -128 is stored as 0, silence as 128 and 127 as 255.
    for (int s : samples) PutLe(out, bits == 8 ? static_cast<std::uint32_t>(s + 128) : static_cast<std::uint32_t>(s),
                                bits / 8);
    return out;
}

// A 16-bit mono AIFF at 44100 Hz: SDL_mixer reads it, SDL_LoadWAV does not, so it takes the mixer path.
std::vector<std::uint8_t> MakeAiff(const std::vector<int>& samples) {
    std::vector<std::uint8_t> out;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    PutTag(out, "FORM");
    // 4 for the AIFF tag, 26 for COMM with its 8-byte header, 16 for the SSND header with its two
    // zero fields, then the samples.
    PutBe(out, 4 + 26 + 16 + dataBytes, 4);
    PutTag(out, "AIFF");
    PutTag(out, "COMM");
    PutBe(out, 18, 4);
    PutBe(out, 1, 2);
    // The count is in frames, which for mono equals the number of samples.
    PutBe(out, static_cast<std::uint32_t>(samples.size()), 4);
    PutBe(out, 16, 2);
    const std::uint8_t rate44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};  // 80-bit float
    for (auto byte : rate44100) out.push_back(byte);
    PutTag(out, "SSND");
    // The chunk's size includes the two 4-byte fields after it, offset and block size, both zero
    // here.
    PutBe(out, 8 + dataBytes, 4);
    PutBe(out, 0, 4);
    PutBe(out, 0, 4);
    for (int s : samples) PutBe(out, static_cast<std::uint32_t>(s), 2);
    return out;
}

// Selects SDL's dummy driver for the length of a test and gives it a directory of its own, removed
// afterwards with its files.
class SdlAudioTest : public ::testing::Test {
protected:
    SdlAudioTest() : _driver("SDL_AUDIODRIVER", "dummy") {
        // The test's name is part of the path, so tests in one run don't meet each other's files.
        _dir = std::filesystem::temp_directory_path() /
               ("td-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_dir);
    }
    ~SdlAudioTest() override { std::filesystem::remove_all(_dir); }

    std::string Write(const std::string& file, const std::vector<std::uint8_t>& bytes) {
        const auto path = (_dir / file).string();
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before the path is handed back for loading.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return path;
    }

private:
    ScopedEnv _driver;
    std::filesystem::path _dir;
};

TEST_F(SdlAudioTest, WavFilesLoadAsNativeSixteenBitClips) {
    struct Case {
        const char* name;
        std::vector<int> stored;
        int channels;
        int rate;
        int bits;
        std::vector<std::int16_t> expected;
        int tolerance;  // SDL widens 8-bit through float
    } cases[] = {
        {"mono16", {0, 1000, -1000, 32767, -32768}, 1, 22050, 16, {0, 1000, -1000, 32767, -32768}, 0},
        {"stereo16", {100, -100, 200, -200}, 2, 44100, 16, {100, -100, 200, -200}, 0},
        {"mono8", {0, 127, -128}, 1, 8000, 8, {0, 127 * 256, -128 * 256}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Write(std::string(c.name) + ".wav", MakeWav(c.stored, c.channels, c.rate, c.bits));
        auto clip = LoadClipFromFile(path);
        ASSERT_NE(clip, nullptr);
        // The clip is named after the file, without directory or extension.
        EXPECT_EQ(clip->Name(), c.name);
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->SampleRate(), c.rate);
        ASSERT_EQ(clip->Samples().size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(clip->Samples()[i], c.expected[i], c.tolerance) << i;
        // Samples are divided by channels first, to count frames: the stereo case has 4 samples,
        // so 2 frames, lasting 2 / 44100 seconds.
        EXPECT_DOUBLE_EQ(clip->Duration(), static_cast<double>(c.expected.size() / c.channels) / c.rate);
    }
}

TEST_F(SdlAudioTest, UnreadableSoundsGiveNoClipAndAWarning) {
    LogCapture log;
    EXPECT_EQ(LoadClipFromFile(Write("none.wav", {})), nullptr);
    EXPECT_EQ(LoadClipFromFile("/nonexistent/tumbledew/pop.ogg"), nullptr);
    auto truncated = MakeWav({1, 2, 3, 4}, 1, 44100, 16);
    // Cuts the file right after the format chunk's header (12 + 8 bytes), so none of its fields
    // are left.
    truncated.resize(20);
    EXPECT_EQ(LoadClipFromMemory(truncated, "truncated"), nullptr);
    const std::vector<std::uint8_t> noise(64, 0x5A);
    EXPECT_EQ(LoadClipFromMemory(noise, "noise"), nullptr);
    // One warning for each of the four inputs: an empty file, a missing one, a cut one and plain
    // noise.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4u) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(SdlAudioTest, OtherFormatsAreDecodedBySdlMixerToTheOutputFormat) {
    LogCapture log;
    auto clip = LoadClipFromMemory(MakeAiff({0, 1000, -1000, 16000}), "tone");
    // Skips just when the log says decoding can't start; a missing clip for another reason is a
    // failure.
    if (!clip && log.ContainsSubstring("Sound decoding unavailable")) GTEST_SKIP() << "SDL_mixer cannot start here";
    ASSERT_NE(clip, nullptr) << ::testing::PrintToString(log.Lines());
    // The file is mono, but this path delivers the mixer's output format, so its 4 frames come
    // back as 8 samples.
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->SampleRate(), 44100);
    const std::int16_t expected[] = {0, 1000, -1000, 16000};
    ASSERT_EQ(clip->FrameCount(), 4u);
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(clip->Samples()[2 * f], expected[f], 2);  // SDL converts through float
        // Conversion may shift the value by a step or two, but both channels must come from the
        // same result and match exactly.
        EXPECT_EQ(clip->Samples()[2 * f], clip->Samples()[2 * f + 1]);
    }
}

TEST_F(SdlAudioTest, ALongTrackIsStreamedAndGivesTheSamplesOfTheWholeDecode) {
    const std::string path = std::string(TD_SOUNDS_DIR) + "/music_menu.ogg";
    // Forces the full decode as the reference; the same path without that option is streamed.
    auto whole = LoadClipFromFile(path, ClipLoad::Whole);
    if (!whole) GTEST_SKIP() << "SDL_mixer cannot start here";
    auto streamed = LoadClipFromFile(path);
    ASSERT_NE(streamed, nullptr);
    ASSERT_TRUE(streamed->IsStreamed());
    EXPECT_TRUE(streamed->Samples().empty());
    EXPECT_EQ(streamed->FrameCount(), whole->FrameCount()) << "the loop point is the same";
    ASSERT_EQ(streamed->Channels(), whole->Channels());
    ASSERT_EQ(streamed->SampleRate(), whole->SampleRate());
    const auto channels = static_cast<std::size_t>(whole->Channels());
    auto stream = streamed->OpenStream();
    ASSERT_NE(stream, nullptr);
    // Reads up to the given number of frames in requests of at most 3000, since one Read may
    // return fewer than asked. It stops at 0 or below and trims the result to what arrived, so a
    // short result marks the end of the track.
    auto readFrames = [&](std::size_t frames) {
        std::vector<std::int16_t> out(frames * channels);
        std::size_t got = 0;
        while (got < frames) {
            const int n = stream->Read(out.data() + got * channels, static_cast<int>(std::min<std::size_t>(frames - got, 3000)));
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        out.resize(got * channels);
        return out;
    };
    const auto expected = [&](std::size_t frames) {
        return std::vector<std::int16_t>(whole->Samples().begin(), whole->Samples().begin() + frames * channels);
    };
    // The track has to be longer than this, as the expected samples are copied from the whole
    // decode without a length check.
    const auto fiveSeconds = static_cast<std::size_t>(5 * whole->SampleRate());
    EXPECT_EQ(readFrames(fiveSeconds), expected(fiveSeconds));
    // Asks for more than is left, so the stream itself decides where to stop.
    const auto rest = readFrames(whole->FrameCount());
    ASSERT_EQ(rest.size(), (whole->FrameCount() - fiveSeconds) * channels) << "it ends where the whole one ends";
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), whole->Samples().begin() + fiveSeconds * channels));
    // Rewinding after the end must bring back the very first samples, as a looping track needs.
    ASSERT_TRUE(stream->Rewind());
    EXPECT_EQ(readFrames(fiveSeconds), expected(fiveSeconds)) << "after the loop point";
}

TEST_F(SdlAudioTest, AShortOggIsDecodedWhole) {
    auto clip = LoadClipFromFile(std::string(TD_SOUNDS_DIR) + "/button_click.ogg");
    if (!clip) GTEST_SKIP() << "SDL_mixer cannot start here";
    EXPECT_FALSE(clip->IsStreamed());
    EXPECT_FALSE(clip->Samples().empty());
}

TEST(SdlAudioBackendTest, WithoutAnAudioDriverItWarnsAndKeepsVirtualTime) {
    // With SDL audio already initialised, the driver name set below would not be looked at.
    if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "SDL audio already runs in this process";
    ScopedEnv driver("SDL_AUDIODRIVER", "td-no-such-driver");
    LogCapture log;
    AudioMixer mixer;
    SdlAudioBackend backend;
    backend.Start(mixer);
    EXPECT_FALSE(backend.HasDevice());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

    AudioSource source(mixer);
    source.PlayPcm(testing::ConstantClip(0.5f, 0.5));
    // Without a device, Update consumes the given time itself: after 0.4 seconds the 0.5 second
    // clip still plays, and the next 0.1 ends it.
    backend.Update(0.4);
    mixer.Update();
    EXPECT_TRUE(source.IsPlaying());
    backend.Update(0.1);
    mixer.Update();
    EXPECT_FALSE(source.IsPlaying());
}

// The dummy driver allows one output device, like some real platforms: loading and playing must share it.
TEST_F(SdlAudioTest, TheBackendAndTheDecoderShareOneDevice) {
    // Noted before the backend starts, because afterwards SDL audio runs either way.
    const bool fresh = !SDL_WasInit(SDL_INIT_AUDIO);
    LogCapture log;
    AudioMixer mixer;
    SdlAudioBackend backend;
    backend.Start(mixer);
    if (!backend.HasDevice()) GTEST_SKIP() << "no dummy audio driver in this SDL";
    // An AIFF goes through SDL_mixer, so the decoder needs SDL's audio while the backend holds the
    // device. The second load repeats this after a stop and restart.
    EXPECT_NE(LoadClipFromMemory(MakeAiff({0, 1, 2}), "before-restart"), nullptr);
    backend.Stop();
    backend.Start(mixer);
    EXPECT_TRUE(backend.HasDevice());
    EXPECT_NE(LoadClipFromMemory(MakeAiff({0, 1, 2}), "after-restart"), nullptr);
    backend.Stop();
    EXPECT_FALSE(backend.HasDevice());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << ::testing::PrintToString(log.Lines());
    // If SDL audio was running beforehand, someone else's reference would keep it alive and the
    // check would tell nothing about the decoder.
    if (fresh) {
        EXPECT_TRUE(SDL_WasInit(SDL_INIT_AUDIO));  // the decoder keeps its own reference
    }
}

// Step takes the time passed and whether something can be heard, and returns whether the output
// should run. Quiet time adds up over calls, and a sound sets it back to zero.
TEST(QuietOutputGateTest, RunsAtOnceForASoundAndRestsOnlyAfterAQuietSpell) {
    QuietOutputGate gate;
    EXPECT_TRUE(gate.Step(1.0 / 60, true));
    // A still screen wakes once a second: the pause between two sounds keeps it running.
    EXPECT_TRUE(gate.Step(1.0, false));
    EXPECT_TRUE(gate.Step(0.5, false));
    // Clears the 1.5 quiet seconds gathered so far; otherwise the next quiet second would make 2.5
    // and let the output rest.
    EXPECT_TRUE(gate.Step(1.0 / 60, true));
    EXPECT_TRUE(gate.Step(1.0, false));
    EXPECT_TRUE(gate.Step(0.9, false));
    // 1.0 + 0.9 + 0.1 makes two quiet seconds, where the output rests; at 1.9 it still ran. It
    // then stays at rest until the next sound, which starts it in the same step.
    EXPECT_FALSE(gate.Step(0.1, false));
    EXPECT_FALSE(gate.Step(5.0, false));
    EXPECT_TRUE(gate.Step(1.0 / 60, true));
}

}  // namespace
}  // namespace td
