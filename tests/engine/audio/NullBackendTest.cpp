/*
 * Runs the audio without a device, on a clock the tests advance themselves. Each frame of the
 * clock makes the null backend pull that much time out of the mixer and then lets the mixer report
 * ended clips, so Finished arrives at a predictable virtual time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scheduler.h"
#include "tests/engine/audio/AudioTestClips.h"

namespace td {
namespace {

using testing::ConstantClip;

// The app's loop in small: the backend consumes the frame's time, then the mixer reports.
class NullBackendTest : public ::testing::Test {
protected:
    NullBackendTest() {
        backend.Start(mixer);
        // Mixing comes before Update so that a clip ending within this frame is reported in the
        // same frame, not one later.
        frames = clock.OnFrame([this](double dt) {
            backend.Update(dt);
            mixer.Update();
        });
    }
    FrameScheduler clock;
    AudioMixer mixer;
    NullAudioBackend backend;
    // Declared last and so destroyed first, before the backend and mixer its callback uses.
    Subscription frames;
};

TEST_F(NullBackendTest, AOneSecondClipFinishesAfterOneSecondOfVirtualTimeOnce) {
    AudioSource source(mixer, AudioMixerGroup::Speech);
    std::vector<double> finishedAt;
    auto sub = source.Finished().Subscribe([&] { finishedAt.push_back(clock.Now()); });
    source.PlayPcm(ConstantClip(0.5f, 1.0));

    clock.Advance(0.99);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_TRUE(finishedAt.empty());

    // 0.99 + 0.01 completes the clip's one second, and the end falls in this step.
    clock.Advance(0.01);
    ASSERT_EQ(finishedAt.size(), 1u);
    EXPECT_NEAR(finishedAt[0], 1.0, 1e-9);
    EXPECT_FALSE(source.IsPlaying());

    clock.Advance(3.0);
    EXPECT_EQ(finishedAt.size(), 1u);
    // Four seconds in all, 176400 frames: the backend goes on mixing after the clip has ended, and
    // rounding per frame loses none.
    EXPECT_EQ(backend.FramesMixed(), 4 * 44100);
}

TEST_F(NullBackendTest, ALoopNeverFinishesUntilItIsToldToStopLooping) {
    AudioSource music(mixer, AudioMixerGroup::Music);
    int finished = 0;
    auto sub = music.Finished().Subscribe([&] { ++finished; });
    music.SetClip(ConstantClip(0.5f, 0.25));
    music.SetLoop(true);
    music.Play();

    // Forty passes of the 0.25 second clip without one report.
    clock.Advance(10.0);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(music.IsPlaying());
    std::vector<float> out(4);
    mixer.MixFloat(out.data(), 2);
    EXPECT_NEAR(out[0], 0.5f, 1e-3f);

    music.SetLoop(false);  // the current pass is the last
    // At most one pass of 0.25 seconds is left, so 0.3 is enough to reach the end.
    clock.Advance(0.3);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(music.IsPlaying());
}

TEST_F(NullBackendTest, APausedBackendHoldsTheClock) {
    AudioSource source(mixer);
    source.PlayPcm(ConstantClip(0.5f, 0.5));
    backend.Pause(true);
    // Four times the clip's length passes while paused, and none of it is played.
    clock.Advance(2.0);
    EXPECT_TRUE(source.IsPlaying());
    backend.Pause(false);
    clock.Advance(0.5);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(NullBackendTest, AClipStartedFromFinishedPlaysNext) {
    AudioSource speech(mixer, AudioMixerGroup::Speech);
    auto word = ConstantClip(0.5f, 0.5);
    int words = 0;
    auto sub = speech.Finished().Subscribe([&] {
        // Starts the next word from inside the report of the last one; the third report starts
        // nothing, which ends the chain.
        if (++words < 3) speech.PlayPcm(word);
    });
    speech.PlayPcm(word);
    // Words end near 0.5, 1.0 and 1.5 seconds, so at 1.4 two are done and the third sounds. A
    // follow-up is first mixed in the frame after the report, and the 0.1 seconds on either side
    // leave room for that.
    clock.Advance(1.4);
    EXPECT_EQ(words, 2);
    EXPECT_TRUE(speech.IsPlaying());
    clock.Advance(0.2);
    EXPECT_EQ(words, 3);
    EXPECT_FALSE(speech.IsPlaying());
}

}  // namespace
}  // namespace td
