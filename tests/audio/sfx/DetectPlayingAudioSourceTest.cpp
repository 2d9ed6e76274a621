/*
 * Checks that a DetectPlayingAudioSource logs the paths of the sources playing at the moment it is
 * triggered, or when Detect is called directly. It asks a callback for the list each time and
 * keeps its order in the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sfx/DetectPlayingAudioSource.h"
#include "engine/core/Command.h"
#include "engine/core/Log.h"
#include "tests/audio/sfx/SfxTestRig.h"

namespace td {
namespace {

using testing::FakeClip;
using testing::MakeFakeClip;
using testing::SfxTestRig;

TEST(DetectPlayingAudioSourceTest, EachTriggerLogsThePathsOfThePlayingSourcesOnly) {
    SfxTestRig rig;
    AudioSource menu(rig.mixer, AudioMixerGroup::Music);
    AudioSource click(rig.mixer, AudioMixerGroup::Sfx);
    AudioSource voice(rig.mixer, AudioMixerGroup::Speech);
    menu.SetClip(MakeFakeClip("menu", FakeClip{0.2f, 5.0}));
    menu.SetLoop(true);
    menu.Play();
    voice.PlayPcm(MakeFakeClip("hello", FakeClip{0.2f, 1.0}));
    click.PlayOneShot(MakeFakeClip("click", FakeClip{0.2f, 1.0}));  // one-shots are not "playing"

    Command<> trigger;
    DetectPlayingAudioSource detector(trigger.AsObservable(), [&] {
        // The last entry has no source and must be passed over without a log line.
        return std::vector<ListedAudioSource>{
            {"/App/Music/Menu", &menu}, {"/App/Button/Click", &click}, {"/App/Voice", &voice}, {"/App/Empty", nullptr}};
    });
    LogCapture log;
    trigger.Execute();
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Is playinh name: /App/Music/Menu", "Is playinh name: /App/Voice"}));

    // Two seconds outlast the one-second voice clip, while the menu clip loops and keeps playing,
    // so a direct Detect counts one source.
    rig.clock.Advance(2.0);  // the voice has ended
    log.Clear();
    EXPECT_EQ(detector.Detect(), 1u);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Is playinh name: /App/Music/Menu"}));
}

}  // namespace
}  // namespace td
