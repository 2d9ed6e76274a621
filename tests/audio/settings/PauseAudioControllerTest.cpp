/*
 * Sends pause and resume notices to a PauseAudioController and checks the mixer's master level,
 * its paused flag and the log. A pause silences the master and pauses the mixer; a resume undoes
 * both, using the level saved at the first pause. One test pushes raw notices, so repeats and a
 * resume without a pause can be tried; the other flips an observable flag.
 */
#include "audio/settings/PauseAudioController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ObservableValue.h"

namespace td {
namespace {

float Master(const AudioMixer& mixer) {
    // An unlikely level to start from, so a failed read also fails the caller's comparison.
    float decibels = 1234;
    EXPECT_TRUE(mixer.GetFloat("masterVolume", decibels));
    return decibels;
}

TEST(PauseAudioControllerTest, EachResumeRestoresTheLevelReadAtTheFirstPause) {
    // A step: the app goes to the background (true) or comes back (false), with the master level
    // someone set just before it (nullopt: untouched), and the master level expected after.
    struct Step {
        bool paused;
        std::optional<float> setBefore;
        float masterAfter;
        bool mixerPaused;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // In the second case -6 is saved at the first pause; the -2 set before the second pause is not
    // saved, so both resumes give -6. With two pauses in a row, saving again would store the
    // silence and the resume would stay mute.
    const Case cases[] = {
        {"pause, resume", {{true, -6.0f, SilenceDecibels, true}, {false, std::nullopt, -6, false}}},
        {"pause, resume, pause, resume",
         {{true, -6.0f, SilenceDecibels, true},
          {false, std::nullopt, -6, false},
          {true, -2.0f, SilenceDecibels, true},
          {false, std::nullopt, -6, false}}},
        {"resume with no pause", {{false, -3.0f, -3, false}}},
        {"two pauses in a row", {{true, -6.0f, SilenceDecibels, true}, {true, std::nullopt, SilenceDecibels, true},
                                 {false, std::nullopt, -6, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioMixer mixer;
        Subject<bool> notices;
        PauseAudioController controller(mixer, notices.AsObservable());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            if (step.setBefore) mixer.SetFloat("masterVolume", *step.setBefore);
            notices.OnNext(step.paused);
            EXPECT_FLOAT_EQ(Master(mixer), step.masterAfter);
            EXPECT_EQ(mixer.IsPaused(), step.mixerPaused);
        }
    }
}

TEST(PauseAudioControllerTest, LogsTheSavedAndTheRestoredLevel) {
    AudioMixer mixer;
    mixer.SetFloat("masterVolume", -2.5f);
    // The flag starts as false, yet exactly two log lines are expected, so that initial value must
    // not log a restore.
    ObservableValue<bool> paused{false};
    LogCapture log;
    PauseAudioController controller(mixer, paused.AsObservable());
    paused = true;
    paused = false;
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Saved current master audio volume = '-2.5'",
                                                     "Master audio volume restored = '-2.5'"}));
}

}  // namespace
}  // namespace td
