/*
 * Drives the mixer by hand and checks the samples it returns: tests start clips on an AudioSource,
 * pull buffers through Mix or MixFloat, and compare values. Playback moves on by the frames
 * pulled, so positions and ends can be predicted to the frame. Constant clips show gains, since
 * levels simply add and multiply, while ramp clips show positions, since a sample's value tells
 * its frame. Ends reach the sources through mixer.Update(), so tests that count Finished mix first
 * and update afterwards. The streamed tests run two mixers side by side and demand identical
 * output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestClips.h"

namespace td {
namespace {

using testing::ConstantClip;
using testing::RampClip;

// A track read from memory in pieces of an awkward size, as a decoder hands them out.
class PieceStream final : public AudioStream {
public:
    // Keeps a reference to the samples, not a copy, so the vector must outlive the stream and the
    // mixer that reads it.
    PieceStream(const std::vector<std::int16_t>& samples, int channels) : _samples(samples), _channels(channels) {}
    // Gives at most 37 frames a call and 0 at the end, so a caller has to keep asking to fill a
    // buffer. The position counts samples while the request and result count frames: a stereo
    // request for 1001 frames returns 37 and moves the position by 74. A 10000-frame track ends
    // with a piece of 10, as 270 * 37 = 9990.
    int Read(std::int16_t* out, int frames) override {
        const std::size_t left = (_samples.size() - _at) / static_cast<std::size_t>(_channels);
        const auto n = static_cast<std::size_t>(std::min({frames, 37, static_cast<int>(left)}));
        std::copy_n(_samples.begin() + static_cast<std::ptrdiff_t>(_at), n * _channels, out);
        _at += n * _channels;
        return static_cast<int>(n);
    }
    bool Rewind() override {
        _at = 0;
        return true;
    }

private:
    const std::vector<std::int16_t>& _samples;
    int _channels;
    std::size_t _at = 0;
};

// Each test gets its own mixer in the default format, so volumes, pause and voices never carry
// over. Both helpers advance playback by the frames they ask for, even when the result is thrown
// away.
class AudioMixerTest : public ::testing::Test {
protected:
    // One stereo buffer, mixed now.
    std::vector<float> MixFloat(int frames) {
        // Filled with -1 so that samples the mixer leaves unwritten can't pass for silence.
        std::vector<float> out(static_cast<std::size_t>(frames) * 2, -1.0f);
        mixer.MixFloat(out.data(), frames);
        return out;
    }
    std::vector<std::int16_t> Mix(int frames) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, -1);
        mixer.Mix(out.data(), frames);
        return out;
    }
    AudioMixer mixer;
};

TEST(DecibelsTest, ConvertToLinearGainWithSilenceAtTheFloor) {
    // Gains follow 10^(dB/20): -20 gives 0.1 and 6 gives 10^0.3 = 1.9953. From -80 down the
    // expected gain is plain zero, not the small remainder of the formula.
    struct Case {
        float decibels;
        float gain;
    } cases[] = {{0.0f, 1.0f}, {-6.0206f, 0.5f}, {-20.0f, 0.1f}, {6.0f, 1.9953f},
                 {-79.0f, 0.000112f}, {-80.0f, 0.0f}, {-144.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decibels);
        EXPECT_NEAR(DecibelsToGain(c.decibels), c.gain, 1e-4f);
    }
}

TEST_F(AudioMixerTest, MasterVolumeScalesWhatIsMixed) {
    struct Case {
        // The clip's 0.5 times the gain; 6 dB gives 0.5 * 1.9953 = 0.9976, still under full scale.
        float decibels;
        float amplitude;
    } cases[] = {{0.0f, 0.5f}, {-6.0206f, 0.25f}, {-20.0f, 0.05f}, {6.0f, 0.9976f}, {-80.0f, 0.0f}};
    AudioSource source(mixer, AudioMixerGroup::Master);
    source.SetClip(ConstantClip(0.5f, 10.0));
    source.SetLoop(true);
    source.Play();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decibels);
        ASSERT_TRUE(mixer.SetFloat("masterVolume", c.decibels));
        auto out = MixFloat(64);
        // First and last sample agree, so a new volume holds for the whole buffer and isn't faded
        // in across it.
        EXPECT_NEAR(out[0], c.amplitude, 1e-3f);
        EXPECT_NEAR(out.back(), c.amplitude, 1e-3f);
    }
}

TEST_F(AudioMixerTest, ParametersAreReadBackByNameAndUnknownNamesAreRefused) {
    const char* names[] = {"masterVolume", "sfxVolume", "musicVolume", "speechVolume"};
    float level = -3.0f;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(mixer.SetFloat(name, level));
        float read = 99.0f;
        ASSERT_TRUE(mixer.GetFloat(name, read));
        EXPECT_FLOAT_EQ(read, level);
        level -= 10.0f;  // each its own value, so a shared slot would show
    }
    // Read again after the three later writes, which must have left the first value alone.
    float read = 0.0f;
    ASSERT_TRUE(mixer.GetFloat("masterVolume", read));
    EXPECT_FLOAT_EQ(read, -3.0f);

    LogCapture log;
    // Names are case-sensitive: this differs from a known one by its capital M.
    EXPECT_FALSE(mixer.SetFloat("MusicVolume", 0.0f));
    // A refused read leaves the caller's variable as it was. Both refusals log a warning, hence
    // the count of two below.
    float untouched = 42.0f;
    EXPECT_FALSE(mixer.GetFloat("volume", untouched));
    EXPECT_FLOAT_EQ(untouched, 42.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.ContainsSubstring("MusicVolume"));
}

TEST_F(AudioMixerTest, SourceVolumeGroupAndMasterMultiply) {
    AudioSource sfx(mixer, AudioMixerGroup::Sfx);
    sfx.SetClip(ConstantClip(1.0f, 1.0));
    sfx.SetVolume(0.5f);
    sfx.Play();
    // Three factors multiply: clip 1.0 * source 0.5 * group 0.5 = 0.25, with the master at 0 dB
    // adding nothing. Both volumes are set after Play, so they act on a voice already started.
    mixer.SetFloat("sfxVolume", -6.0206f);
    mixer.SetFloat("masterVolume", 0.0f);
    auto out = MixFloat(32);
    EXPECT_NEAR(out[0], 0.25f, 1e-3f);
    EXPECT_NEAR(out[1], 0.25f, 1e-3f);

    // Halving the master as well gives 0.25 * 0.5 = 0.125.
    mixer.SetFloat("masterVolume", -6.0206f);
    EXPECT_NEAR(MixFloat(32)[0], 0.125f, 1e-3f);
}

TEST_F(AudioMixerTest, AMutedGroupIsSilentWhileOthersStillSound) {
    AudioSource sfx(mixer, AudioMixerGroup::Sfx);
    AudioSource speech(mixer, AudioMixerGroup::Speech);
    AudioSource music(mixer, AudioMixerGroup::Music);
    // The levels are different powers of two, so a sum tells which groups sound: all three give
    // 0.875, without speech 0.75, and without music too 0.25.
    sfx.PlayPcm(ConstantClip(0.25f, 1.0));
    speech.PlayPcm(ConstantClip(0.125f, 1.0));
    music.PlayPcm(ConstantClip(0.5f, 1.0));
    EXPECT_NEAR(MixFloat(16)[0], 0.875f, 1e-3f);

    mixer.SetFloat("speechVolume", -80.0f);
    EXPECT_NEAR(MixFloat(16)[0], 0.75f, 1e-3f);
    mixer.SetFloat("musicVolume", -80.0f);
    EXPECT_NEAR(MixFloat(16)[0], 0.25f, 1e-3f);

    // Rerouting applies to a clip already sounding.
    sfx.SetGroup(AudioMixerGroup::Speech);
    EXPECT_NEAR(MixFloat(16)[0], 0.0f, 1e-6f);
    // Muting sets the gain to zero but doesn't end the voice; it plays on unheard.
    EXPECT_TRUE(sfx.IsPlaying());
}

TEST_F(AudioMixerTest, AMono22kClipIsInterpolatedToBothChannelsAndLastsTwiceAsManyFrames) {
    AudioSource source(mixer);
    int finished = 0;
    auto sub = source.Finished().Subscribe([&] { ++finished; });
    // 100 frames at 22050 Hz on a 44100 Hz output advance half a source frame per output frame.
    // Source frame i holds 100 * i, so output frame f is 50 * f: frame 3 lies between 100 and 200
    // and gives 150.
    source.PlayPcm(RampClip(100, 22050));

    auto out = Mix(199);
    for (int f = 0; f < 199; ++f) {
        SCOPED_TRACE(f);
        ASSERT_EQ(out[2 * f], out[2 * f + 1]);
        ASSERT_EQ(out[2 * f], f < 198 ? f * 50 : 9900);  // halfway frames interpolate, the last one holds
    }
    // One of the 200 output frames is still to come, so the end must not be reported yet.
    mixer.Update();
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(source.IsPlaying());

    // Output frame 199 sits at source position 99.5, past the last sample with nothing to blend
    // towards, so it repeats 9900.
    out = Mix(2);
    EXPECT_EQ(out[0], 9900);
    EXPECT_EQ(out[2], 0);  // over: silence after exactly 200 frames
    mixer.Update();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioMixerTest, StereoClipsKeepTheirChannelsAndMonoOutputAveragesThem) {
    auto clip = AudioClip::FromPcm("lr", {8192, -8192, 8192, -8192}, 2, 44100);
    AudioSource source(mixer);
    source.PlayPcm(clip);
    auto out = Mix(2);
    EXPECT_EQ(out[0], 8192);
    EXPECT_EQ(out[1], -8192);

    // With one output channel the two sides are averaged: (8192 + 0) / 2 = 4096.
    AudioMixer mono(AudioOutputFormat{44100, 1});
    AudioSource monoSource(mono);
    monoSource.PlayPcm(AudioClip::FromPcm("lr", {8192, 0, 8192, 0}, 2, 44100));
    std::int16_t monoOut[2] = {-1, -1};
    mono.Mix(monoOut, 2);
    EXPECT_EQ(monoOut[0], 4096);
    EXPECT_EQ(monoOut[1], 4096);
}

TEST_F(AudioMixerTest, SumsBeyondFullScaleAreTurnedDownInsteadOfClipping) {
    // Left at the positive limit and right at the negative one, so both signs are covered. Two
    // such clips add up to about twice full scale.
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 32; ++i) {
        samples.push_back(32767);
        samples.push_back(-32768);
    }
    auto loud = AudioClip::FromPcm("loud", samples, 2, 44100);
    AudioSource a(mixer);
    AudioSource b(mixer);
    a.PlayPcm(loud);
    b.PlayPcm(loud);
    auto out = Mix(16);
    for (int f = 0; f < 16; ++f) {
        SCOPED_TRACE(f);
        EXPECT_GT(out[2 * f], 29000);
        EXPECT_LT(out[2 * f], 32000);  // never pinned at full scale
        EXPECT_LT(out[2 * f + 1], -29000);
        EXPECT_GT(out[2 * f + 1], -32000);
    }
    // Starts both clips over, so the float mix reads from full-length voices again. Its sum is
    // near 2.0, showing that limiting belongs to Mix and not to MixFloat.
    a.PlayPcm(loud);
    b.PlayPcm(loud);
    EXPECT_GT(MixFloat(1)[0], 1.5f);  // the float mix is left for the caller to limit
}

TEST_F(AudioMixerTest, AQuietMixPassesTheLimiterUntouchedAndComesBackAfterALoudBurst) {
    AudioSource music(mixer);
    music.PlayPcm(ConstantClip(0.4f, 1.0));
    music.SetLoop(true);
    // About 13107. The clip helper truncates where this rounds, so the stored sample is 13106 and
    // the comparison allows a difference of 1.
    const auto quiet = static_cast<std::int16_t>(std::lround(0.4f * 32767.0f));
    EXPECT_NEAR(Mix(64)[0], quiet, 1);

    AudioSource shout(mixer);
    // 0.4 + 0.9 = 1.3 exceeds full scale and makes the limiter act. The shout lasts 0.05 * 44100 =
    // 2205 frames, exactly the next buffer.
    shout.PlayPcm(ConstantClip(0.9f, 0.05));
    auto during = Mix(2205);  // the whole shout
    EXPECT_LT(during[0], 32000);
    EXPECT_GT(during[0], 29000);
    // The shout is over, yet the music is still held down by more than 1000 steps. After another
    // fifth of a second, 8820 frames, it is back at its own level.
    EXPECT_LT(Mix(64)[0], quiet - 1000);  // let go gradually, not in one step
    Mix(44100 / 5);
    EXPECT_NEAR(Mix(64)[0], quiet, 1);
}

TEST_F(AudioMixerTest, StopSilencesAtOnceAndDoesNotReportFinished) {
    AudioSource source(mixer);
    int finished = 0;
    auto sub = source.Finished().Subscribe([&] { ++finished; });
    source.PlayPcm(ConstantClip(0.5f, 0.01));
    source.PlayOneShot(ConstantClip(0.25f, 0.01));
    EXPECT_NEAR(MixFloat(8)[0], 0.75f, 1e-3f);

    // Ends the main clip and the one-shot alike: the mix drops from 0.5 + 0.25 to exact zero in
    // the next buffer.
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    for (float sample : MixFloat(8)) ASSERT_EQ(sample, 0.0f);
    // A full second, far beyond the clips' 441 frames, so an end that was merely pending would
    // have come out by the Update below.
    MixFloat(44100);
    mixer.Update();
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

// Checks CanBeHeard across the states a voice can be in. A voice that will end counts even when
// silent, because its end is awaited; a loop counts while its gain is above zero; pausing
// overrides both.
TEST_F(AudioMixerTest, OutputMayRestOnlyWhenNothingCouldBeHeardOrBeWaitedFor) {
    using Group = AudioMixerGroup;
    struct Case {
        const char* what;
        // Gets the mixer for pause and volumes, and its core for starting and changing voices
        // directly, without an AudioSource. In StartVoice the number is the voice's volume and the
        // flag after it says whether it loops.
        std::function<void(AudioMixer&, detail::MixerCore&)> act;
        bool heard;
    };
    auto clip = ConstantClip(0.5f, 0.01);
    const std::vector<Case> cases = {
        {"nothing started", [](AudioMixer&, detail::MixerCore&) {}, false},
        {"a one-off", [&](AudioMixer&, detail::MixerCore& c) { c.StartVoice(clip, Group::Sfx, 1, false, {}); }, true},
        {"a one-off in a muted group: its end is awaited",
         [&](AudioMixer& m, detail::MixerCore& c) {
             m.SetGroupVolume(Group::Speech, SilenceDecibels);
             c.StartVoice(clip, Group::Speech, 1, false, {});
         },
         true},
        {"a one-off while paused",
         [&](AudioMixer& m, detail::MixerCore& c) {
             c.StartVoice(clip, Group::Sfx, 1, false, {});
             m.SetPaused(true);
         },
         false},
        {"a loop", [&](AudioMixer&, detail::MixerCore& c) { c.StartVoice(clip, Group::Music, 1, true, {}); }, true},
        {"a loop in the muted music group",
         [&](AudioMixer& m, detail::MixerCore& c) {
             c.StartVoice(clip, Group::Music, 1, true, {});
             m.SetFloat("musicVolume", SilenceDecibels);
         },
         false},
        {"a loop under a muted master",
         [&](AudioMixer& m, detail::MixerCore& c) {
             c.StartVoice(clip, Group::Music, 1, true, {});
             m.SetFloat("masterVolume", SilenceDecibels);
         },
         false},
        {"a loop faded to nothing",
         [&](AudioMixer&, detail::MixerCore& c) { c.SetVoiceVolume(c.StartVoice(clip, Group::Music, 1, true, {}), 0); },
         false},
        {"a muted loop told to end",
         [&](AudioMixer&, detail::MixerCore& c) {
             // Silent and looping, it would not count. Clearing the loop gives it an end to wait
             // for, and the answer turns to true although nothing can be heard.
             auto id = c.StartVoice(clip, Group::Music, 0, true, {});
             c.SetVoiceLoop(id, false);
         },
         true},
        {"a loop moved out of a muted group",
         [&](AudioMixer& m, detail::MixerCore& c) {
             m.SetFloat("musicVolume", SilenceDecibels);
             // The music group is muted but the sound effects group is not, so moving the voice
             // makes it audible again.
             c.SetVoiceGroup(c.StartVoice(clip, Group::Music, 1, true, {}), Group::Sfx);
         },
         true},
        {"a loop stopped",
         [&](AudioMixer&, detail::MixerCore& c) { c.StopVoice(c.StartVoice(clip, Group::Music, 1, true, {})); },
         false},
        {"a one-off played to its end",
         [&](AudioMixer& m, detail::MixerCore& c) {
             c.StartVoice(clip, Group::Sfx, 1, false, {});
             // 1024 frames are more than twice the clip's 441, so the voice has certainly run out.
             std::vector<float> out(2 * 1024);
             m.MixFloat(out.data(), 1024);
             m.Update();
         },
         false},
    };
    for (const auto& c : cases) {
        // A new mixer for each case keeps one case's mutes and pause out of the next.
        AudioMixer fresh;
        c.act(fresh, *fresh.Core());
        EXPECT_EQ(fresh.Core()->CanBeHeard(), c.heard) << c.what;
    }
}

TEST_F(AudioMixerTest, PauseSilencesAndResumesWhereItStopped) {
    AudioSource source(mixer);
    source.PlayPcm(RampClip(300, 44100));
    // Output is interleaved stereo, so frame 9 starts at index 18, and the ramp gives 9 * 100 =
    // 900.
    EXPECT_EQ(Mix(10)[18], 900);  // frame 9

    mixer.SetPaused(true);
    // The buffer is still filled, with zeros, while the clip's position stays put.
    for (auto sample : Mix(100)) ASSERT_EQ(sample, 0);
    mixer.SetPaused(false);
    EXPECT_EQ(Mix(1)[0], 1000);  // frame 10: nothing was skipped
}

TEST_F(AudioMixerTest, PlayingAgainRestartsInsteadOfLayering) {
    AudioSource source(mixer);
    int finished = 0;
    auto sub = source.Finished().Subscribe([&] { ++finished; });
    source.SetClip(RampClip(100, 44100));
    source.Play();
    Mix(50);
    // Replaces the voice at frame 50. Had it been layered, the next sample would carry the old
    // voice's 5000 on top of the new one's 0.
    source.Play();
    EXPECT_EQ(Mix(1)[0], 0);  // from the start, and alone
    // With the frame above this makes 99 of 100. The replaced voice would have run out 50 frames
    // after the restart, so a count of 0 also shows that its end isn't reported.
    Mix(98);
    mixer.Update();
    EXPECT_EQ(finished, 0);
    Mix(1);
    mixer.Update();
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioMixerTest, OneShotsOverlapFollowTheSourceVolumeAndLeaveIsPlayingAlone) {
    AudioSource source(mixer);
    auto pop = ConstantClip(0.5f, 0.01);
    // Each one-shot has its own scale: 0.5 * 0.5 + 0.5 * 1.0 = 0.75. IsPlaying speaks for the main
    // clip alone and stays false.
    source.PlayOneShot(pop, 0.5f);
    source.PlayOneShot(pop, 1.0f);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_NEAR(MixFloat(4)[0], 0.75f, 1e-3f);

    // The source volume applies on top of those scales and reaches one-shots already sounding:
    // 0.75 * 0.5 = 0.375.
    source.SetVolume(0.5f);
    EXPECT_NEAR(MixFloat(4)[0], 0.375f, 1e-3f);

    // Together with the 8 frames already mixed this passes the 441 frames of both one-shots, and
    // after Update no voice is left.
    MixFloat(441);
    mixer.Update();
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST_F(AudioMixerTest, SourcesStopWhenDestroyedAndSurviveTheirMixer) {
    {
        AudioSource source(mixer);
        source.PlayPcm(ConstantClip(0.5f, 1.0));
        EXPECT_NEAR(MixFloat(4)[0], 0.5f, 1e-3f);
    }
    // The clip had almost a second left; leaving the scope ended its voice.
    EXPECT_EQ(MixFloat(4)[0], 0.0f);

    // Held by pointer so that the mixer can go before its source. From then on the source's calls
    // are harmless and it reports nothing playing.
    auto shortLived = std::make_unique<AudioMixer>();
    AudioSource orphan(*shortLived);
    orphan.PlayPcm(ConstantClip(0.5f, 1.0));
    shortLived.reset();
    EXPECT_FALSE(orphan.IsPlaying());
    orphan.Play();  // no clip: warns, nothing else
    orphan.PlayPcm(ConstantClip(0.5f, 1.0));
    orphan.SetVolume(0.2f);
    orphan.Stop();
    EXPECT_FALSE(orphan.IsPlaying());
}

TEST(StreamedClipTest, SoundsTheSameAsTheWholeTrackInMemoryThroughLoopsAndEnds) {
    struct Case {
        const char* name;
        int channels;
        int rate;
        // The 40 buffers of 1001 below make 40040 output frames. That is just over four passes of
        // the 10000-frame loop, while the 7000-frame one-off ends within the seventh buffer and
        // the rest is silence.
        int frames;
        bool loop;
    };
    const Case cases[] = {
        {"stereo at the output rate, looping past its end several times", 2, 44100, 10000, true},
        {"mono at half the rate, looping", 1, 22050, 3001, true},
        {"stereo at a higher rate, looping (steps over frames)", 2, 48000, 5000, true},
        {"a one-off ends where the one in memory ends", 2, 44100, 7000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int16_t> samples(static_cast<std::size_t>(c.frames * c.channels));
        // Two sines of unrelated pitch make a wrong read position show up as different samples.
        // Their peak of 29000 stays within 16 bits.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(std::lround(20000 * std::sin(0.013 * i) + 9000 * std::sin(0.31 * i)));
        auto whole = AudioClip::FromPcm("whole", samples, c.channels, c.rate);
        // The clip is given its length up front and a function that opens a stream. Streams refer
        // to the sample vector, which is declared before both mixers and so outlives them.
        auto streamed = AudioClip::Streamed("streamed", c.channels, c.rate, static_cast<std::size_t>(c.frames),
                                            [&] { return std::make_unique<PieceStream>(samples, c.channels); });
        AudioMixer memoryMixer, streamMixer;
        AudioSource memorySource(memoryMixer, AudioMixerGroup::Music), streamSource(streamMixer, AudioMixerGroup::Music);
        memorySource.SetClip(whole);
        streamSource.SetClip(streamed);
        memorySource.SetLoop(c.loop);
        streamSource.SetLoop(c.loop);
        memorySource.Play();
        streamSource.Play();
        // Buffers of an odd size, so the window and the buffers never line up.
        std::vector<float> fromMemory(1001 * 2), fromStream(1001 * 2);
        for (int buffer = 0; buffer < 40; ++buffer) {
            memoryMixer.MixFloat(fromMemory.data(), 1001);
            streamMixer.MixFloat(fromStream.data(), 1001);
            // Exact equality, not a tolerance: both paths must do the same arithmetic on the same
            // samples, across piece borders and loop points.
            ASSERT_EQ(fromMemory, fromStream) << "buffer " << buffer;
        }
        memoryMixer.Update();
        streamMixer.Update();
        EXPECT_EQ(streamSource.IsPlaying(), c.loop);
        EXPECT_EQ(memorySource.IsPlaying(), c.loop);
    }
}

TEST(StreamedClipTest, ATrackThatCannotBeOpenedEndsSilently) {
    // Announces 1000 frames, but opening it yields no stream.
    auto streamed = AudioClip::Streamed("broken", 2, 44100, 1000, [] { return std::unique_ptr<AudioStream>(); });
    AudioMixer mixer;
    AudioSource source(mixer, AudioMixerGroup::Music);
    source.SetClip(streamed);
    source.Play();
    std::vector<float> out(256 * 2, -1.0f);
    // 256 frames are fewer than the announced 1000, so the voice ends because there is nothing to
    // read, not because its time is up. The buffer must still be overwritten with silence.
    mixer.MixFloat(out.data(), 256);
    mixer.Update();
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
}  // namespace td
