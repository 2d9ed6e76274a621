/*
 * Drives the sound-effect players and the music presenter through observables, commands and a
 * signal bus, and judges them by the level of one mixed frame. The fixture's rig gives each clip
 * name a constant level, so a test triggers a stream, reads the level, then advances the virtual
 * clock until the effect has run out. Time moves only through that clock, so nothing here waits in
 * real time. The effect players share one source and one bank, so a sound still running would add
 * to the next reading.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audio/sfx/MusicPresenter.h"
#include "audio/sfx/SfxPlayers.h"
#include "core/GameSignals.h"
#include "engine/core/Command.h"
#include "engine/core/Log.h"
#include "engine/core/ObservableValue.h"
#include "tests/audio/sfx/SfxTestRig.h"
#include "tests/common/GameSignalBus.h"

namespace td {
namespace {

using testing::SfxTestRig;

// Covers the truncation to 16-bit samples, which costs at most about 0.00003 per clip, yet stays
// far below the gap between similar sounds such as the zone's 0.011 and 0.023.
constexpr float Tolerance = 1e-3f;
constexpr double PastAnEffect = 0.3;  // the fake effects last 0.2 s

// GoogleTest builds a new fixture for each test, so the clock, the mixer and the list of loaded
// clips start afresh.
class SfxPlayersTest : public ::testing::Test {
protected:
    // The name must be one of the rig's fake clips, because the lookup uses its result without
    // checking for a miss.
    float Level(std::string_view name) const { return rig.Level(name); }
    SfxTestRig rig;
};

// The drop zone's three modes, as the app maps DropZoneModel::Mode onto the player's streams.
enum class ZoneMode { Hidden, Shown, Solved };

TEST_F(SfxPlayersTest, AZoneGoingHiddenShownSolvedPlaysTheShowThenTheResolveSound) {
    // Starts Hidden so that binding is silent: both filters below turn that value away.
    ObservableValue<ZoneMode> mode{ZoneMode::Hidden};
    DropZoneSfx sfx(mode.AsObservable().Where([](ZoneMode m) { return m == ZoneMode::Shown; }).AsUnit(),
                    mode.AsObservable().Where([](ZoneMode m) { return m == ZoneMode::Solved; }).AsUnit(), rig.bank,
                    rig.sfx);
    struct Step {
        ZoneMode mode;
        float heard;
    };
    // The last step goes back to Hidden right after Solved. Neither filter lets Hidden through, so
    // it must read 0.0, just like the first.
    const Step steps[] = {
        {ZoneMode::Hidden, 0.0f},
        {ZoneMode::Shown, Level(SoundNames::ZoneShow)},
        {ZoneMode::Solved, Level(SoundNames::ZoneResolve)},
        {ZoneMode::Hidden, 0.0f},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.mode));
        mode.Set(step.mode);
        EXPECT_NEAR(rig.Heard(), step.heard, Tolerance);
        // Lets the 0.2 s effect run out, so the next reading holds only what the next step starts.
        rig.clock.Advance(PastAnEffect);
    }
}

TEST_F(SfxPlayersTest, AZoneAlreadyShownWhenBoundPlaysTheShowSoundAtOnce) {
    // No Set call follows: the sound depends on the observable handing its current value to a new
    // subscriber.
    ObservableValue<ZoneMode> mode{ZoneMode::Shown};
    DropZoneSfx sfx(mode.AsObservable().Where([](ZoneMode m) { return m == ZoneMode::Shown; }).AsUnit(),
                    Observable<Unit>::Never(), rig.bank, rig.sfx);
    EXPECT_NEAR(rig.Heard(), Level(SoundNames::ZoneShow), Tolerance);
}

TEST_F(SfxPlayersTest, TheElementPlaysReleaseForEachFalseDraggedIncludingAtBindingAndShowForEachShow) {
    // Being false already, this makes the release sound play during binding, before any step runs.
    ObservableValue<bool> dragged{false};
    Command<std::string> show;
    DraggableElementSfx sfx(show.AsObservable().AsUnit(), dragged.AsObservable(), rig.bank, rig.sfx);
    EXPECT_NEAR(rig.Heard(), Level(SoundNames::ElementRelease), Tolerance);
    rig.clock.Advance(PastAnEffect);

    struct Step {
        const char* what;
        std::function<void()> act;
        float heard;
    };
    // The order counts: "picked up" sets true, so that "let go" is a real change back to false.
    // The two ids differ, but AsUnit drops them and both shows give the same sound.
    const Step steps[] = {
        {"picked up", [&] { dragged.Set(true); }, 0.0f},
        {"let go", [&] { dragged.Set(false); }, Level(SoundNames::ElementRelease)},
        {"shown", [&] { show.Execute("animals_1"); }, Level(SoundNames::ElementShow)},
        {"shown while let go", [&] { show.Execute("animals_2"); }, Level(SoundNames::ElementShow)},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_NEAR(rig.Heard(), step.heard, Tolerance);
        rig.clock.Advance(PastAnEffect);
    }
}

TEST_F(SfxPlayersTest, RoundResultsPlayTheWinSoundAndLogIt) {
    testing::DeclaredSignalBus bus;
    LogCapture log;
    RoundSfx sfx(bus, rig.bank, rig.sfx);

    // Two neighbouring round signals come first, to show that neither sets off the sound or the
    // log line.
    bus.Fire(RoundFinishedSignal{});
    bus.Fire(RoundResultsShownSignal{});
    EXPECT_NEAR(rig.Heard(), 0.0f, Tolerance);
    EXPECT_FALSE(log.Contains("Round results SFX!"));

    bus.Fire(StartShowingRoundResultsSignal{});
    EXPECT_NEAR(rig.Heard(), Level(SoundNames::Win), Tolerance);
    EXPECT_TRUE(log.Contains("Round results SFX!"));
}

TEST_F(SfxPlayersTest, ClicksOverlapAndEndWithThePlayer) {
    Command<> click;
    // Held in an optional so the player can be destroyed halfway through while the command and the
    // source live on.
    std::optional<ButtonClickPlayer> player;
    player.emplace(click.AsObservable(), rig.bank, rig.sfx);

    click.Execute();
    // Well inside the 0.2 s clip, so the first click is still sounding: 0.093 + 0.093 = 0.186,
    // where a restart would read 0.093.
    rig.clock.Advance(0.05);
    click.Execute();
    EXPECT_NEAR(rig.Heard(), 2.0f * Level(SoundNames::ButtonClick), Tolerance);  // one-shots, not a restart

    // The second click ends 0.25 s after the first began and the clock now reaches 0.35 s, so
    // whatever is heard after the reset could only come from the new click.
    rig.clock.Advance(PastAnEffect);
    player.reset();
    click.Execute();
    EXPECT_NEAR(rig.Heard(), 0.0f, Tolerance);
}

TEST_F(SfxPlayersTest, APlayerWhoseButtonWentFirstIsDestroyedQuietly) {
    auto click = std::make_unique<Command<>>();
    ButtonClickPlayer player(click->AsObservable(), rig.bank, rig.sfx);
    // Destroys the source of the clicks while the player is still subscribed. The player's own
    // destructor runs at the end of the test, and getting through it is part of what is checked.
    click.reset();
    EXPECT_NEAR(rig.Heard(), 0.0f, Tolerance);
}

// Players are bound while screens are built: a decode there would hold up a frame.
TEST_F(SfxPlayersTest, BindingDecodesNothingAndTheFirstPlayDecodesItsClipOnce) {
    testing::DeclaredSignalBus bus;
    RoundSfx win(bus, rig.bank, rig.sfx);
    // Must start true: a false would play the release sound at binding and put its clip in the
    // loads list.
    ObservableValue<bool> dragged{true};
    DraggableElementSfx element(Observable<Unit>::Never(), dragged.AsObservable(), rig.bank, rig.sfx);
    EXPECT_TRUE(rig.loads.empty());

    bus.Fire(StartShowingRoundResultsSignal{});
    EXPECT_NEAR(rig.Heard(), Level(SoundNames::Win), Tolerance);
    rig.clock.Advance(PastAnEffect);
    bus.Fire(StartShowingRoundResultsSignal{});
    EXPECT_NEAR(rig.Heard(), Level(SoundNames::Win), Tolerance);
    // Two plays but one entry, so the second came from the clip the bank kept.
    EXPECT_EQ(rig.loads, std::vector<std::string>{std::string(SoundNames::Win)});
}

TEST_F(SfxPlayersTest, APlayerWithoutAClipIsSilentAndDoesNotComplain) {
    LogCapture log;
    SfxPlayerBase player(rig.sfx, nullptr);
    player.Play();
    EXPECT_NEAR(rig.Heard(), 0.0f, Tolerance);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// Settings mute groups, never sources: each kind of sound must sit in its own group.
TEST_F(SfxPlayersTest, MusicGoesToTheMusicGroupAndEffectsToTheSfxGroup) {
    AudioSource menu(rig.mixer, AudioMixerGroup::Music);
    AudioSource game(rig.mixer, AudioMixerGroup::Music);
    ObservableValue<bool> noGame{false};
    MusicPresenter music({{noGame.AsObservable()}, {}, Observable<GameEventArgs>::Never()}, rig.bank, menu, game,
                         rig.clock);
    testing::DeclaredSignalBus bus;
    RoundSfx win(bus, rig.bank, rig.sfx);
    // The levels are now 0.25 for the theme and 0.071 for the win sound, 0.321 together. The theme
    // lasts 30 s, so it outlives all five cases.
    rig.clock.Advance(1.0);  // the menu theme has faded in
    const float musicLevel = rig.Level(SoundNames::MusicMenu);
    const float winLevel = rig.Level(SoundNames::Win);

    struct Case {
        const char* muted;
        float heard;
    };
    const Case cases[] = {
        {"", musicLevel + winLevel},
        {"musicVolume", winLevel},
        {"sfxVolume", musicLevel},
        {"speechVolume", musicLevel + winLevel},
        {"masterVolume", 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.muted);
        // Sets all four volumes on each pass, which also lifts the mute left by the case before.
        for (auto name : {"masterVolume", "sfxVolume", "musicVolume", "speechVolume"})
            rig.mixer.SetFloat(name, std::string_view(name) == c.muted ? SilenceDecibels : 0.0f);
        bus.Fire(StartShowingRoundResultsSignal{});
        EXPECT_NEAR(rig.Heard(), c.heard, Tolerance);
        EXPECT_TRUE(menu.IsPlaying());  // muted, still playing
        rig.clock.Advance(PastAnEffect);
    }
}

}  // namespace
}  // namespace td
